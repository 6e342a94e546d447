// Every model of Debian's assimp-testmodels that Assimp reads renders
// without a crash: a small image each, through the probe shader library, a
// few at a time. Files Assimp does not read must fail with a one-line reason.

#include <gtest/gtest.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "tests/host/cli_runner.h"

namespace {

using host_test::ProcessResult;
using host_test::RunProgram;
using host_test::ScratchDirectory;

const std::filesystem::path kModels = "/usr/share/assimp/models";
// Larger files (motion captures, a building) are left out to keep the test quick.
constexpr uintmax_t kMaxFileSize = 1 << 20;

TEST(AssimpTestModels, EveryReadableModelRenders) {
    if (!std::filesystem::is_directory(kModels)) {
        GTEST_SKIP() << "assimp-testmodels is not installed";
    }
    std::vector<std::string> models;
    const Assimp::Importer importer;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kModels)) {
        if (entry.is_regular_file() && entry.file_size() <= kMaxFileSize &&
            importer.IsExtensionSupported(entry.path().extension().string())) {
            models.push_back(entry.path().string());
        }
    }
    std::sort(models.begin(), models.end());
    ASSERT_GT(models.size(), 300u);

    ScratchDirectory scratch;
    std::atomic<size_t> next{0};
    std::atomic<int> rendered{0};
    std::mutex mutex;
    std::vector<std::string> faults;
    const auto work = [&](int worker) {
        const std::string output = scratch.File(std::to_string(worker) + ".png");
        for (size_t i = next++; i < models.size(); i = next++) {
            const ProcessResult run =
                RunProgram(QUINTREL_RENDER,
                           {"probe.tdf", "-l", QUINTREL_PROBE_SHADER, "--scene", models[i], "--res",
                            "24", "24", "-t", "1", "-o", output},
                           // Some of Assimp's readers leak on their own; under a leak
                           // checker that is not this test's fault.
                           {{"ASAN_OPTIONS", "detect_leaks=0"}});
            std::string fault;
            if (run.exitCode == 0) {
                ++rendered;
            } else if (run.exitCode != 1) {
                fault = "exit " + std::to_string(run.exitCode);
            } else if (run.err.empty()) {
                fault = "no reason given";
            } else {
                // Assimp may print lines of its own before ours.
                const size_t last = run.err.rfind('\n', run.err.size() - 2);
                const std::string line = run.err.substr(last == std::string::npos ? 0 : last + 1);
                if (line.rfind("quintrel-render: ", 0) != 0 || line.back() != '\n' ||
                    line.size() < 20) {
                    fault = "no reason given: " + run.err;
                }
            }
            if (!fault.empty()) {
                std::lock_guard<std::mutex> lock(mutex);
                faults.push_back(models[i] + ": " + fault);
            }
        }
    };
    // Each child renders on one thread; most of its time is start-up, so
    // run as many as there are hardware threads.
    const int workerCount = std::max(4, static_cast<int>(std::thread::hardware_concurrency()));
    std::vector<std::thread> workers;
    for (int i = 0; i < workerCount; ++i) {
        workers.emplace_back(work, i);
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    for (const std::string& fault : faults) {
        ADD_FAILURE() << fault;
    }
    // Most of the package are meshes Assimp reads.
    EXPECT_GT(rendered, 250) << "of " << models.size();
}

}  // namespace
