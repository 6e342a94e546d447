// The fifteen renderer functions the shader library looks up by name. They
// are exported from the executable that links them (quintrel-render is built
// with its symbols exported), so a dlopen(NULL) handle finds them.

#include <cstdarg>
#include <cstdio>
#include <string>

#include "host/host_memory.h"
#include "host/host_messages.h"
#include "host/shader_instance.h"
#include "host/tag_database.h"
#include "quintrel/mi_shader.h"

namespace {

using host::HostState;
using host::HostVec3;
using host::MessageKind;
using host::PrintMessage;

HostVec3 FromMi(const miVector& v) {
    return {v.x, v.y, v.z};
}

miVector ToMi(HostVec3 v) {
    return {static_cast<miScalar>(v.x), static_cast<miScalar>(v.y), static_cast<miScalar>(v.z)};
}

// Shared by the seven transforms: a state without a camera or a missing
// vector is a caller fault that answers false and leaves out alone.
template <class Convert>
miBoolean Transform(miState* state, miVector* out, const miVector* in, Convert convert) {
    if (state == nullptr || out == nullptr || in == nullptr) {
        return 0;
    }
    // The camera is required even by the world transforms, which don't use it, and the lambdas
    // below can therefore use it without a test. The input is copied before out is written, so out
    // and in may be the same vector.
    const HostState& hostState = *host::ToHostState(state);
    if (hostState.camera == nullptr) {
        return 0;
    }
    *out = ToMi(convert(hostState, FromMi(*in)));
    return 1;
}

// Without a matrix the point comes back unchanged, as in set-up calls after SetSetupCamera.
HostVec3 ToObject(const HostState& s, HostVec3 p) {
    return s.worldToObject != nullptr ? host::TransformPoint(*s.worldToObject, p) : p;
}

HostVec3 VectorToObject(const HostState& s, HostVec3 v) {
    return s.worldToObject != nullptr ? host::TransformVector(*s.worldToObject, v) : v;
}

// Formats a renderer message and prints it with its kind; the format comes
// from the shader, as printf would take it.
__attribute__((format(printf, 2, 0))) void PrintFormatted(MessageKind kind, const char* format,
                                                          va_list arguments) {
    if (format == nullptr) {
        return;
    }
    // A va_list can't be read twice, so the measuring pass uses a copy and leaves arguments for
    // the pass that writes.
    va_list copy;
    va_copy(copy, arguments);
    // The length excludes the terminator: "%d tiles" with 12 gives 8, so 9 bytes are reserved for
    // vsnprintf and the text is then cut back to 8. A negative result, meaning a formatting error,
    // leaves the text empty, and the empty message is still printed.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        text.assign(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, arguments);
        text.resize(static_cast<size_t>(length));
    }
    PrintMessage(kind, text);
}

}  // namespace

extern "C" {

// Answers only the user pointer query. What it stores in result is the address of the slot, not
// its content, so the library can both set and read its own pointer there. The slot belongs to the
// function that state->shader points to, which is why the session sets that field before its
// calls.
QUINTREL_EXPORT miBoolean mi_query(miInteger query, miState* state, miTag /*tag*/, void* result) {
    if (query != miQ_USER_POINTER || state == nullptr || state->shader == nullptr ||
        result == nullptr) {
        return 0;
    }
    *static_cast<void***>(result) = &state->shader->user;
    return 1;
}

QUINTREL_EXPORT void* mi_mem_int_allocate(const char* /*file*/, miInteger /*line*/,
                                          miInteger size) {
    // The caller is the shader library behind a C interface, so an exception is turned into a null
    // result here instead of passing through it.
    try {
        void* block = host::HostMemory::Shared().Allocate(size);
        if (block == nullptr) {
            PrintMessage(MessageKind::kHost,
                         "mi_mem_int_allocate: no block of " + std::to_string(size) + " bytes");
        }
        return block;
    } catch (...) {
        PrintMessage(MessageKind::kHost, "mi_mem_int_allocate: out of memory");
        return nullptr;
    }
}

// file and line come from the caller and serve only the message, which names the place of a bad
// release.
QUINTREL_EXPORT void mi_mem_int_release(const char* file, miInteger line, void* block) {
    if (!host::HostMemory::Shared().Release(block)) {
        PrintMessage(MessageKind::kHost,
                     std::string("mi_mem_int_release: ") + (file != nullptr ? file : "?") + ":" +
                         std::to_string(line) + " released a block the renderer did not allocate");
    }
}

// Returns where the parameter's current value can be read: the parameter itself when it is
// constant, or a cell with the ramp's result when it is connected. Callers must read through the
// returned pointer, since the block never receives the ramp's value.
QUINTREL_EXPORT void* mi_phen_eval(miState* state, void* parameter) {
    if (state == nullptr || state->shader == nullptr) {
        return parameter;
    }
    // The cast holds only if state->shader points into a HostFunction, as it does for the pointers
    // RenderSession takes from ShaderInstance::Function.
    const auto* function = reinterpret_cast<const host::HostFunction*>(state->shader);
    const host::ShaderInstance* instance = function->owner;
    const host::RampShader* ramp = instance->ConnectionAt(parameter);
    if (ramp == nullptr) {
        // Not connected (or not one of this instance's parameters): the value in place.
        return parameter;
    }
    HostState* hostState = host::ToHostState(state);
    // The cell sits at the same offset in the state's results as the parameter has in its block.
    // So tweakValue[0] and tweakColor[0] get separate cells, and a result lasts until the same
    // parameter is evaluated again into those results.
    unsigned char* cell = hostState->results + instance->OffsetOf(parameter);
    // The ramp depends on the horizontal raster position relative to the image width, which is why
    // Open fills in rasterWidth for set-up calls too.
    ramp->Evaluate(hostState->rasterX, hostState->rasterWidth, cell);
    return cell;
}

// Each successful access has to be matched by mi_db_unpin; the session's destructor reports the
// pins left over.
QUINTREL_EXPORT void* mi_db_access(miTag tag) {
    const char* text = host::TagDatabase::Shared().Access(tag);
    if (text == nullptr) {
        PrintMessage(MessageKind::kHost, "mi_db_access: no data under tag " + std::to_string(tag));
    }
    // The cast only fits the C signature. The database gives the text out as const, so callers
    // must not write to it.
    return const_cast<char*>(text);
}

QUINTREL_EXPORT void mi_db_unpin(miTag tag) {
    // An unpin without a matching access is reported and otherwise has no effect here.
    if (!host::TagDatabase::Shared().Unpin(tag)) {
        PrintMessage(MessageKind::kHost,
                     "mi_db_unpin: tag " + std::to_string(tag) + " is not pinned");
    }
}

QUINTREL_EXPORT miBoolean mi_point_to_world(miState* state, miVector* out, const miVector* in) {
    // World space is the space the state's points are already in, so the point is passed through;
    // the checks in Transform still apply.
    return Transform(state, out, in, [](const HostState&, HostVec3 p) { return p; });
}

QUINTREL_EXPORT miBoolean mi_point_to_camera(miState* state, miVector* out, const miVector* in) {
    return Transform(state, out, in,
                     [](const HostState& s, HostVec3 p) { return s.camera->PointToCamera(p); });
}

QUINTREL_EXPORT miBoolean mi_point_to_object(miState* state, miVector* out, const miVector* in) {
    return Transform(state, out, in, ToObject);
}

QUINTREL_EXPORT miBoolean mi_point_to_raster(miState* state, miVector* out, const miVector* in) {
    return Transform(state, out, in,
                     [](const HostState& s, HostVec3 p) { return s.camera->PointToRaster(p); });
}

QUINTREL_EXPORT miBoolean mi_vector_to_world(miState* state, miVector* out, const miVector* in) {
    // Directions pass through unchanged for the same reason as points.
    return Transform(state, out, in, [](const HostState&, HostVec3 v) { return v; });
}

QUINTREL_EXPORT miBoolean mi_vector_to_camera(miState* state, miVector* out, const miVector* in) {
    // Directions use the camera's vector transform, separate from the one for points, so the two
    // kinds must not be swapped.
    return Transform(state, out, in,
                     [](const HostState& s, HostVec3 v) { return s.camera->VectorToCamera(v); });
}

QUINTREL_EXPORT miBoolean mi_vector_to_object(miState* state, miVector* out, const miVector* in) {
    return Transform(state, out, in, VectorToObject);
}

// The format attribute has the compiler check calls against their arguments as it does for printf.
// va_start and va_end must both stay in this function, so PrintFormatted takes the list already
// started.
QUINTREL_EXPORT __attribute__((format(printf, 1, 2))) void mi_info(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    PrintFormatted(MessageKind::kInfo, format, arguments);
    va_end(arguments);
}

QUINTREL_EXPORT __attribute__((format(printf, 1, 2))) void mi_warning(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    PrintFormatted(MessageKind::kWarning, format, arguments);
    va_end(arguments);
}

}  // extern "C"
