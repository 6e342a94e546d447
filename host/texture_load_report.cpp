/*
 * Asks the loaded shader library to check one texture and turns the error count into a load
 * status, printing the errors on the way.
 */
#include "host/texture_load_report.h"

#include <dlfcn.h>

#include <cstdio>

#include "host/host_messages.h"
#include "quintrel/texture_check.h"

namespace host {
namespace {

// Called back by the check for each problem; a line number of zero or less leaves the line out of
// the message.
void PrintError(void* /*user*/, const char* file, int64_t line, int32_t severity,
                const char* message) {
    if (severity != QUINTRELMR_PROBLEM_ERROR) {
        return;  // `quintrel check` shows the warnings
    }
    if (line > 0) {
        std::fprintf(stderr, "%s:%lld: error: %s\n", file, static_cast<long long>(line), message);
    } else {
        std::fprintf(stderr, "%s: error: %s\n", file, message);
    }
}

}  // namespace

TextureLoad ReportTextureLoad(const std::string& libraryPath, const std::string& texture) {
    // The library is loaded already; this only finds it again.
    void* handle = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
    // With RTLD_NOLOAD a null handle means the library is not in the process, so nothing can be
    // said about the texture.
    if (handle == nullptr) {
        return TextureLoad::kUnknown;
    }
    auto check = reinterpret_cast<decltype(&quintrelMR_check)>(dlsym(handle, "quintrelMR_check"));
    TextureLoad load = TextureLoad::kUnknown;
    if (check != nullptr) {
        // Pushes out buffered output first, so that it comes before the errors written to stderr.
        std::fflush(stdout);
        const int32_t errors = check(texture.c_str(), PrintError, nullptr);
        if (errors != 0) {
            PrintMessage(MessageKind::kHost, texture + ": not loaded");
            load = TextureLoad::kNotLoaded;
        } else {
            load = TextureLoad::kLoaded;
        }
    }
    // Gives back only the reference taken above; the earlier load keeps the library in place.
    dlclose(handle);
    return load;
}

}  // namespace host
