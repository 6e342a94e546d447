/*
 * Calls the renderer's functions through addresses looked up by name at run time. Each wrapper
 * asks Lookup for its typed pointer; Resolve returns the cached address or searches the module
 * given to SetModuleHandle and caches what it finds. When a function cannot be found, the wrapper
 * returns a neutral result, so callers need no separate check for a missing renderer function.
 * Atomics hold the handle and the cache, since sampling threads share them.
 */
#include "frontend/renderer_binding.h"

#include <locale.h>

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "platform/dynamic_library.h"
#include "platform/system_io.h"

namespace frontend {
namespace {

// Each value indexes both kFunctionNames and g_addresses, so a new function goes before
// kFunctionCount and its name goes at the same position in the name table.
enum Function : int {
    kQuery,
    kMemAllocate,
    kMemRelease,
    kPhenEval,
    kDbAccess,
    kDbUnpin,
    kPointToWorld,
    kPointToCamera,
    kPointToObject,
    kPointToRaster,
    kVectorToWorld,
    kVectorToCamera,
    kVectorToObject,
    kInfo,
    kWarning,
    kFunctionCount
};

constexpr const char* kFunctionNames[kFunctionCount] = {"mi_query",
                                                        "mi_mem_int_allocate",
                                                        "mi_mem_int_release",
                                                        "mi_phen_eval",
                                                        "mi_db_access",
                                                        "mi_db_unpin",
                                                        "mi_point_to_world",
                                                        "mi_point_to_camera",
                                                        "mi_point_to_object",
                                                        "mi_point_to_raster",
                                                        "mi_vector_to_world",
                                                        "mi_vector_to_camera",
                                                        "mi_vector_to_object",
                                                        "mi_info",
                                                        "mi_warning"};

std::atomic<void*> g_module{nullptr};
// Static storage starts these at null, which means not looked up yet.
std::atomic<void*> g_addresses[kFunctionCount];

void* Resolve(Function function) {
    // Once an address is cached this load is the whole cost. Two threads that both miss look up
    // the same name and store the same address, so no lock is needed.
    void* address = g_addresses[function].load(std::memory_order_acquire);
    if (address != nullptr) {
        return address;
    }
    void* module = g_module.load(std::memory_order_acquire);
    if (module == nullptr) {
        // Execution goes on to the lookup, so a null handle writes this line and then the failure
        // line below.
        platform::WriteStandardError("DYNLOAD: dl_handle null\n");
    }
    // A null handle fails the lookup (invalid handle) rather than searching every module.
    address = platform::FindExport(module, kFunctionNames[function]);
    // A failure is not cached: each later call searches again and writes the message again.
    if (address == nullptr) {
        char line[256];
        // The handle is shown as the 32-bit value the message has room for.
        std::snprintf(line, sizeof line, "dlsym failed on \"%s\" (handle: %08x error: %d)\n",
                      kFunctionNames[function],
                      static_cast<unsigned>(reinterpret_cast<uintptr_t>(module)),
                      static_cast<int>(platform::LastLibraryError()));
        platform::WriteStandardError(line);
        return nullptr;
    }
    g_addresses[function].store(address, std::memory_order_release);
    return address;
}

template <class F>
F Lookup(Function function) {
    // F must be the exact signature of the function that the enumerator names; the cast cannot
    // check it.
    return reinterpret_cast<F>(Resolve(function));
}

// Without the renderer's function the input is copied through unchanged, so out holds a defined
// value even when the result is 0.
miBoolean Transform(Function function, miState* state, miVector* out, const miVector* in) {
    if (auto call = Lookup<mi_transform_fn>(function)) {
        return call(state, out, in);
    }
    *out = *in;
    return 0;
}

// Numbers in user-visible lines never depend on the locale the host set.
locale_t CLocale() {
    // Created once, on first use, and kept for the life of the process, because any thread may be
    // formatting with it. It is null if creation failed, and Print then formats under the current
    // locale.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// The 0 in the attribute tells the compiler that the arguments arrive as a va_list, so it checks
// only the format string.
__attribute__((format(printf, 2, 0))) void Print(Function function, const char* format,
                                                 va_list arguments) {
    auto call = Lookup<mi_print_fn>(function);
    if (call == nullptr) {
        return;
    }
    // Longer messages are cut to 1023 characters plus the terminator.
    char text[1024];
    const locale_t c = CLocale();
    // uselocale switches the calling thread alone, so other threads of the host keep their locale
    // while this one formats.
    const locale_t previous = c != nullptr ? uselocale(c) : nullptr;
    if (std::vsnprintf(text, sizeof text, format, arguments) < 0) {
        text[0] = '\0';
    }
    // Restored before the renderer's print function is called, so that the host's code runs under
    // its own locale. Null here means no switch took place.
    if (previous != nullptr) {
        uselocale(previous);
    }
    // The finished text goes in as an argument because it may itself contain a percent sign: "50%
    // done" passed as the format would be parsed again.
    call("%s", text);
}

}  // namespace

void SetModuleHandle(void* handle) {
    // The handle is stored before the cache is cleared, so a lookup that finds an emptied entry
    // already sees the new module.
    g_module.store(handle, std::memory_order_release);
    for (auto& address : g_addresses) {
        address.store(nullptr, std::memory_order_release);
    }
}

miBoolean Query(miInteger query, miState* state, miTag tag, void* result) {
    if (auto call = Lookup<mi_query_fn>(kQuery)) {
        return call(query, state, tag, result);
    }
    // Zero reads as an unanswered query, which UserPointerSlot turns into a null slot.
    return 0;
}

void* MemAllocate(const char* file, miInteger line, miInteger size) {
    if (auto call = Lookup<mi_mem_int_allocate_fn>(kMemAllocate)) {
        return call(file, line, size);
    }
    return nullptr;
}

void MemRelease(const char* file, miInteger line, void* block) {
    if (auto call = Lookup<mi_mem_int_release_fn>(kMemRelease)) {
        call(file, line, block);
    }
}

void* PhenEval(miState* state, void* parameter) {
    if (auto call = Lookup<mi_phen_eval_fn>(kPhenEval)) {
        return call(state, parameter);
    }
    // Null makes EvaluateParameter fall back to the value stored in place.
    return nullptr;
}

void* DbAccess(miTag tag) {
    if (auto call = Lookup<mi_db_access_fn>(kDbAccess)) {
        return call(tag);
    }
    // Null makes EvaluateText return an empty string without calling DbUnpin.
    return nullptr;
}

void DbUnpin(miTag tag) {
    if (auto call = Lookup<mi_db_unpin_fn>(kDbUnpin)) {
        call(tag);
    }
}

miBoolean PointToWorld(miState* state, miVector* out, const miVector* in) {
    return Transform(kPointToWorld, state, out, in);
}
miBoolean PointToCamera(miState* state, miVector* out, const miVector* in) {
    return Transform(kPointToCamera, state, out, in);
}
miBoolean PointToObject(miState* state, miVector* out, const miVector* in) {
    return Transform(kPointToObject, state, out, in);
}
miBoolean PointToRaster(miState* state, miVector* out, const miVector* in) {
    return Transform(kPointToRaster, state, out, in);
}
miBoolean VectorToWorld(miState* state, miVector* out, const miVector* in) {
    return Transform(kVectorToWorld, state, out, in);
}
miBoolean VectorToCamera(miState* state, miVector* out, const miVector* in) {
    return Transform(kVectorToCamera, state, out, in);
}
miBoolean VectorToObject(miState* state, miVector* out, const miVector* in) {
    return Transform(kVectorToObject, state, out, in);
}

void Info(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    Print(kInfo, format, arguments);
    va_end(arguments);
}

void Warning(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    Print(kWarning, format, arguments);
    va_end(arguments);
}

}  // namespace frontend
