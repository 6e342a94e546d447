/*
 * Finds the optional check function in a library that is already in memory, runs it on one texture
 * and turns its callbacks into printed lines and counts. The report travels to the callback
 * through the user pointer. The function's return value, not the counted errors, decides whether
 * the texture loads.
 */
#include "host/texture_check_report.h"

#include <dlfcn.h>

#include <cstdio>

#include "host/host_messages.h"
#include "quintrel/texture_check.h"

namespace host {
namespace {

struct Printing {
    bool showWarnings = true;
    TextureCheckReport* report = nullptr;
};

void PrintProblem(void* user, const char* file, int64_t line, int32_t severity,
                  const char* message) {
    auto* printing = static_cast<Printing*>(user);
    const bool error = severity == QUINTRELMR_PROBLEM_ERROR;
    // Counted before the filter below, so hidden warnings still appear in the report.
    ++(error ? printing->report->errors : printing->report->warnings);
    if (!error && !printing->showWarnings) {
        return;
    }
    const char* kind = error ? "error" : "warning";
    // A line of zero or less means no position, and the number is left out.
    if (line > 0) {
        std::fprintf(stderr, "%s:%lld: %s: %s\n", file, static_cast<long long>(line), kind,
                     message);
    } else {
        std::fprintf(stderr, "%s: %s: %s\n", file, kind, message);
    }
}

}  // namespace

TextureCheckReport ReportTextureCheck(const std::string& libraryPath, const std::string& texture,
                                      bool showWarnings) {
    TextureCheckReport report;
    // The library is loaded already; this only finds it again.
    void* handle = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return report;
    }
    auto check = reinterpret_cast<decltype(&quintrelMR_check)>(dlsym(handle, "quintrelMR_check"));
    if (check != nullptr) {
        Printing printing{showWarnings, &report};
        // Flushed so that earlier buffered output comes before the problems when both streams
        // share a terminal.
        std::fflush(stdout);
        const int32_t errors = check(texture.c_str(), PrintProblem, &printing);
        std::fflush(stderr);
        // A negative result keeps the defaults, so checked stays false just as for a library
        // without the function.
        if (errors >= 0) {
            report.checked = true;
            report.loads = errors == 0;
            if (!report.loads) {
                PrintMessage(MessageKind::kHost, texture + ": not loaded");
            }
        }
    }
    // Drops only the reference taken above; the library stays mapped through its original load.
    dlclose(handle);
    return report;
}

}  // namespace host
