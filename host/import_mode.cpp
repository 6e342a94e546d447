// The import process's side: limits on itself, then Assimp on a large
// stack, then the scene or the reason down the answer pipe.

#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <string_view>

#include "host/mesh_transfer.h"
#include "host/model_import.h"

namespace host {
namespace {

// Deep node trees are read by recursion inside Assimp (and freed by it):
// 17,500 levels of glTF take less than 32 MB.
constexpr size_t kImportStackBytes = size_t{1} << 30;

constexpr int kExitUsage = 2;
constexpr int kExitNoAnswer = 1;

struct ImportRequest {
    std::string path;
    MeshLoadOptions options;
    uint64_t memoryBytes = 0;
    int exitStatus = kExitNoAnswer;
};

template <typename T>
bool ReadWhole(std::string_view text, T* out) {
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return problem == std::errc() && end == text.data() + text.size();
}

// What the process maps already: libraries, the stack just made. The
// budget is counted beyond it.
uint64_t MappedNow() {
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

void LimitResource(int resource, uint64_t soft, uint64_t hard) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0) {
        return;
    }
    const auto cap = [&limit](uint64_t value) {
        return limit.rlim_max == RLIM_INFINITY
                   ? static_cast<rlim_t>(value)
                   : std::min(static_cast<rlim_t>(value), limit.rlim_max);
    };
    limit.rlim_cur = cap(soft);
    limit.rlim_max = cap(hard);
    setrlimit(resource, &limit);
}

[[noreturn]] void OutOfMemory() {
    _exit(kImportExitOutOfMemory);
}

#if defined(__SANITIZE_ADDRESS__)
#define QUINTREL_IMPORT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUINTREL_IMPORT_ASAN 1
#endif
#endif

#ifdef QUINTREL_IMPORT_ASAN
extern "C" void __asan_set_error_report_callback(void (*callback)(const char*));

// AddressSanitizer ends the process on an allocation that fails instead of
// throwing; its report of that is the out-of-memory status like any other's
// (the report itself goes to the standard error the renderer holds back).
void SanitizerReport(const char* report) {
    for (const char* sign : {"out of memory", "out-of-memory", "allocation-size-too-big"}) {
        if (std::strstr(report, sign) != nullptr) {
            OutOfMemory();
        }
    }
}
#endif

void* Import(void* argument) {
    auto& request = *static_cast<ImportRequest*>(argument);
    const uint64_t mapped = MappedNow();
    LimitResource(RLIMIT_AS, mapped + request.memoryBytes, mapped + request.memoryBytes);
    // Every failed allocation ends the process with the status that says so:
    // the readers would otherwise turn it into a message of their own, or
    // carry on with half a scene.
    std::set_new_handler(OutOfMemory);
    MeshScene scene;
    std::string error;
    const bool read = LoadMeshScene(request.path, request.options, scene, &error);
    const bool sent =
        read ? WriteSceneAnswer(kImportAnswerFd, scene) : WriteErrorAnswer(kImportAnswerFd, error);
    request.exitStatus = sent ? 0 : kExitNoAnswer;
    // The scene and Assimp's copy are left to the exit: freeing a deep node
    // tree recurses too.
    _exit(request.exitStatus);
}

}  // namespace

int RunImportMode(int argc, const char* const* argv) {
    ImportRequest request;
    int seconds = 0;
    struct stat answer {};
    if (argc != 6 || !ReadWhole(argv[3], &request.options.tangentUvSet) ||
        !ReadWhole(argv[4], &request.memoryBytes) || !ReadWhole(argv[5], &seconds) ||
        seconds <= 0 || fstat(kImportAnswerFd, &answer) != 0 || !S_ISFIFO(answer.st_mode)) {
        std::fputs("quintrel-render: this mode is quintrel-render's own, for reading models\n",
                   stderr);
        return kExitUsage;
    }
    request.path = argv[2];
#ifdef QUINTREL_IMPORT_ASAN
    __asan_set_error_report_callback(SanitizerReport);
#endif
    // A crash of the reader leaves no core of gigabytes behind.
    LimitResource(RLIMIT_CORE, 0, 0);
    LimitResource(RLIMIT_CPU, static_cast<uint64_t>(seconds), static_cast<uint64_t>(seconds) + 1);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kImportStackBytes);
    pthread_t thread;
    const int started = pthread_create(&thread, &attributes, Import, &request);
    pthread_attr_destroy(&attributes);
    if (started != 0) {
        std::fprintf(stderr, "quintrel-render: cannot start the model reader: %s\n",
                     std::strerror(started));
        return kExitNoAnswer;
    }
    pthread_join(thread, nullptr);
    return request.exitStatus;
}

}  // namespace host
