// A shader library for testing the render host without the texture engine.
// It binds to the renderer functions by name through the module handle, as
// libquintrelMR does, and shades each sample with what one renderer
// function answered, chosen by the source parameter:
//   0  tweakValue 1 (read with the connection rule) as grey
//   1  tweakColor 1 (read with the connection rule)
//   2  the shading point in object space, mapped from -2..2 to 0..1
//   3  the shading point in raster space: x / 64, y / 64, depth / 8
//   4  the ray direction in camera space, mapped from -1..1 to 0..1
//   5  the frame as the set-up read it, over 10, as grey (the record keeps
//      it, as libquintrelMR does, so a host must set up again per frame)
// Samples of an instance without its record are red. At verbose above 0 the
// set-up lists the parameter block.

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "quintrel/mi_shader.h"

namespace {

void* rendererModule = nullptr;
constexpr int kRecordSize = 64;

template <class Function>
Function Bind(const char* name) {
    return reinterpret_cast<Function>(dlsym(rendererModule, name));
}

void** UserSlot(miState* state) {
    void** slot = nullptr;
    if (Bind<mi_query_fn>("mi_query")(miQ_USER_POINTER, state, 0, &slot) == 0) {
        return nullptr;
    }
    return slot;
}

template <class T>
const T* Read(miState* state, const T* parameter) {
    const miInteger offset = state->shader->parameterConnectionOffset;
    if (offset != 0) {
        uint32_t word = 0;
        std::memcpy(&word, reinterpret_cast<const char*>(parameter) + offset, sizeof word);
        if (word != 0) {
            return static_cast<const T*>(
                Bind<mi_phen_eval_fn>("mi_phen_eval")(state, const_cast<T*>(parameter)));
        }
    }
    return parameter;
}

void Info(const std::string& text) {
    Bind<mi_print_fn>("mi_info")("%s", text.c_str());
}

}  // namespace

QUINTREL_EXPORT int miSetModuleHandle(void* handle) {
    rendererModule = handle;
    return 0;
}

QUINTREL_EXPORT int quintrelMR_version(void) {
    return QUINTRELMR_INTERFACE_VERSION;
}

QUINTREL_EXPORT void quintrelMR_init(miState* state, ParameterBlock* parameters,
                                     miBoolean* instanceRequest) {
    if (parameters == nullptr) {
        *instanceRequest = 1;
        return;
    }
    auto* record = static_cast<unsigned char*>(
        Bind<mi_mem_int_allocate_fn>("mi_mem_int_allocate")("probe", __LINE__, kRecordSize));
    for (int i = 0; record != nullptr && i < kRecordSize; ++i) {
        if (record[i] != 0) {
            Bind<mi_print_fn>("mi_warning")("%s", "probe: record not zero-filled");
            break;
        }
    }
    *UserSlot(state) = record;
    if (record != nullptr) {
        const miScalar frame = *Read(state, &parameters->frame);
        std::memcpy(record, &frame, sizeof frame);
    }
    const miTag tag = *Read(state, &parameters->fileName);
    const char* name = static_cast<const char*>(Bind<mi_db_access_fn>("mi_db_access")(tag));
    Info(std::string("probe: file ") + (name != nullptr ? name : "(none)"));
    Bind<mi_db_unpin_fn>("mi_db_unpin")(tag);
    if (parameters->verbose > 0) {
        // The block as the host filled it from its command line.
        const ParameterBlock& p = *parameters;
        char line[512];
        std::snprintf(line, sizeof line,
                      "probe: convert %d source %d alpha %d bump %g %g verbose %d scale %g %g %g "
                      "point %d space %d coordinate %g %g %g frame %g",
                      p.convertTo, p.source, p.alpha, p.bumpScale, p.bumpSize, p.verbose, p.scale.x,
                      p.scale.y, p.scale.z, p.useShadingPoint, p.space, p.coordinate.x,
                      p.coordinate.y, p.coordinate.z, p.frame);
        Info(line);
        for (int i = 0; i < kParameterTweakSlots; ++i) {
            if (p.tweakEnable[i] == 0) {
                continue;
            }
            const char* tweak =
                static_cast<const char*>(Bind<mi_db_access_fn>("mi_db_access")(p.tweakName[i]));
            const miColor& c = p.tweakColor[i];
            std::snprintf(line, sizeof line, "probe: tweak %d %s value %g colour %g %g %g", i + 1,
                          tweak != nullptr ? tweak : "(none)", p.tweakValue[i], c.r, c.g, c.b);
            Bind<mi_db_unpin_fn>("mi_db_unpin")(p.tweakName[i]);
            Info(line);
        }
    }
}

QUINTREL_EXPORT miBoolean quintrelMR(miColor* result, miState* state, ParameterBlock* parameters) {
    void** slot = UserSlot(state);
    if (slot == nullptr || *slot == nullptr) {
        *result = {1.0f, 0.0f, 0.0f, 1.0f};
        return 1;
    }
    miVector v{};
    switch (*Read(state, &parameters->source)) {
        case 0: {
            const miScalar grey = *Read(state, &parameters->tweakValue[0]);
            *result = {grey, grey, grey, 1.0f};
            break;
        }
        case 1:
            *result = *Read(state, &parameters->tweakColor[0]);
            result->a = 1.0f;
            break;
        case 2:
            Bind<mi_transform_fn>("mi_point_to_object")(state, &v, &state->point);
            *result = {v.x * 0.25f + 0.5f, v.y * 0.25f + 0.5f, v.z * 0.25f + 0.5f, 1.0f};
            break;
        case 3:
            Bind<mi_transform_fn>("mi_point_to_raster")(state, &v, &state->point);
            *result = {v.x / 64.0f, v.y / 64.0f, v.z / 8.0f, 1.0f};
            break;
        case 5: {
            miScalar frame = 0.0f;
            std::memcpy(&frame, *slot, sizeof frame);
            *result = {frame * 0.1f, frame * 0.1f, frame * 0.1f, 1.0f};
            break;
        }
        default:
            Bind<mi_transform_fn>("mi_vector_to_camera")(state, &v, &state->dir);
            *result = {v.x * 0.5f + 0.5f, v.y * 0.5f + 0.5f, v.z * 0.5f + 0.5f, 1.0f};
            break;
    }
    return 1;
}

QUINTREL_EXPORT void quintrelMR_exit(miState* state, ParameterBlock* parameters) {
    if (parameters == nullptr) {
        return;
    }
    void** slot = UserSlot(state);
    Bind<mi_mem_int_release_fn>("mi_mem_int_release")("probe", __LINE__, *slot);
    *slot = nullptr;
    Info("probe: exit");
}
