// Samples per second of one texture through the engine interface under the
// thread patterns that renderers and scripts really use, on 1, 2, 4, 8 and
// every hardware thread, with the process's system time beside wall time:
//
//   same      the same threads for the whole run (a renderer's own pool)
//   fresh     new threads for each of the calls (Python's evaluate, a
//             std::async per tile)
//   few-slots the same threads on an instance of 3 slots (the renderer's
//             default set-up of 2 workers), however many threads there are
//   two       two instances of different parameters, shaded in turn by
//             the same threads (the host's extra outputs)
//   replaced  a pool whose threads all end halfway and are replaced by new
//             ones (OpenImageIO's pool after a resize)
//
// Every pattern evaluates the same points CALLS times, split evenly over the
// threads of a call. Each figure is the best of REPEAT runs.
//
//   thread_patterns [--texture FILE] [--points N] [--calls N] [--repeat N]
//                   [--threads N,N,...] [--patterns NAME,NAME,...]

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/kve_interface.h"
#include "scatter_points.h"

namespace {

struct Options {
    std::string texture = QUINTREL_SOURCE_DIR "/examples/marble.tdf";
    size_t points = 200000;
    int calls = 20;
    int repeat = 3;
    std::vector<int> threads;
    std::string patterns = "same,fresh,few-slots,two,replaced";
};

KVE_Instance* Loaded(const std::string& path, int32_t workers) {
    KVE_Instance* instance = KVE_CreateInstance(workers, 2);
    if (instance == nullptr || kve::Load(instance, path.c_str()) == 0) {
        std::fprintf(stderr, "thread_patterns: cannot load %s\n", path.c_str());
        std::exit(1);
    }
    return instance;
}

// The second instance sees the texture at another scale, as a host's
// second output of other parameters does.
void ChangeScale(KVE_Instance* instance) {
    const float scale[16] = {1.5f, 0, 0, 0, 0, 1.5f, 0, 0, 0, 0, 1.5f, 0, 0, 0, 0, 1};
    kve::SetTransform(instance, scale);
}

struct Work {
    const float* points;
    size_t count;
    std::vector<float>* out;
};

// One thread's share of a call: points [begin, end) of instance (or of the
// two instances in turn, sample by sample).
void Share(const Work& work, KVE_Instance* a, KVE_Instance* b, size_t begin, size_t end) {
    EvalRequest request{};
    request.frame = 1.0f;
    request.attribute = KVE_ATTR_COLOR;
    request.normal[2] = 1.0f;
    request.incident[2] = -1.0f;
    float* out = work.out->data();
    for (size_t i = begin; i < end; ++i) {
        request.point[0] = work.points[i * 3 + 0];
        request.point[1] = work.points[i * 3 + 1];
        request.point[2] = work.points[i * 3 + 2];
        KVE_Instance* instance = (b != nullptr && (i & 1) != 0) ? b : a;
        out[i] = kve::Evaluate(instance, &request, nullptr, 0).v[0];
    }
}

double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

struct Timing {
    double wall = 0;
    double user = 0;
    double system = 0;
};

Timing Timed(const std::function<void()>& run) {
    rusage before{};
    rusage after{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    run();
    const auto stop = std::chrono::steady_clock::now();
    getrusage(RUSAGE_SELF, &after);
    return {std::chrono::duration<double>(stop - start).count(),
            Seconds(after.ru_utime) - Seconds(before.ru_utime),
            Seconds(after.ru_stime) - Seconds(before.ru_stime)};
}

// Calls [first, last) by one pool of threads that lives for all of them.
void PoolCalls(const Work& work, KVE_Instance* a, KVE_Instance* b, int threads, int first,
               int last) {
    std::barrier sync(threads);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            const size_t begin = work.count * static_cast<size_t>(t) / threads;
            const size_t end = work.count * static_cast<size_t>(t + 1) / threads;
            for (int call = first; call < last; ++call) {
                Share(work, a, b, begin, end);
                sync.arrive_and_wait();
            }
        });
    }
    for (std::thread& thread : pool) {
        thread.join();
    }
}

void FreshCalls(const Work& work, KVE_Instance* a, int threads, int calls) {
    for (int call = 0; call < calls; ++call) {
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) {
            pool.emplace_back(Share, std::cref(work), a, nullptr,
                              work.count * static_cast<size_t>(t) / threads,
                              work.count * static_cast<size_t>(t + 1) / threads);
        }
        for (std::thread& thread : pool) {
            thread.join();
        }
    }
}

std::vector<int> ThreadCounts(const char* text) {
    std::vector<int> counts;
    while (text != nullptr && *text != '\0') {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (end == text || value < 1 || value > 4096) {
            std::fprintf(stderr, "thread_patterns: bad thread list\n");
            std::exit(2);
        }
        counts.push_back(static_cast<int>(value));
        text = *end == ',' ? end + 1 : end;
    }
    return counts;
}

Options Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const char* value = argv[i + 1];
        if (flag == "--texture") {
            options.texture = value;
        } else if (flag == "--points") {
            options.points = std::strtoul(value, nullptr, 10);
        } else if (flag == "--calls") {
            options.calls = std::atoi(value);
        } else if (flag == "--repeat") {
            options.repeat = std::atoi(value);
        } else if (flag == "--patterns") {
            options.patterns = value;
        } else if (flag == "--threads") {
            options.threads = ThreadCounts(value);
        } else {
            std::fprintf(stderr, "thread_patterns: unknown option %s\n", flag.c_str());
            std::exit(2);
        }
    }
    if (argc % 2 == 0 || options.points == 0 || options.calls < 2 || options.repeat < 1) {
        std::fprintf(stderr,
                     "usage: thread_patterns [--texture FILE] [--points N] [--calls N>=2] "
                     "[--repeat N] [--threads N,N,...] [--patterns NAME,...]\n");
        std::exit(2);
    }
    if (options.threads.empty()) {
        const int hardware = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        for (int t : {1, 2, 4, 8}) {
            if (t < hardware) {
                options.threads.push_back(t);
            }
        }
        options.threads.push_back(hardware);
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = Parse(argc, argv);
    setenv("QUINTREL_DRIVE_C", QUINTREL_DRIVE_C_DIR, 0);
    KVE_Initialize();
    KVE_LoadComponents("C:/KVE/components/windows/");
    KVE_RebuildCatalogue();

    const int most = *std::max_element(options.threads.begin(), options.threads.end());
    KVE_Instance* wide = Loaded(options.texture, most);
    KVE_Instance* other = Loaded(options.texture, most);
    ChangeScale(other);
    KVE_Instance* narrow = Loaded(options.texture, 2);

    const std::vector<float> points = ScatterPoints(options.points);
    std::vector<float> out(options.points);
    const Work work{points.data(), options.points, &out};
    const int calls = options.calls;

    struct Pattern {
        const char* name;
        std::function<void(int)> run;
    };
    const std::vector<Pattern> patterns = {
        {"same", [&](int t) { PoolCalls(work, wide, nullptr, t, 0, calls); }},
        {"fresh", [&](int t) { FreshCalls(work, wide, t, calls); }},
        {"few-slots", [&](int t) { PoolCalls(work, narrow, nullptr, t, 0, calls); }},
        {"two", [&](int t) { PoolCalls(work, wide, other, t, 0, calls); }},
        {"replaced",
         [&](int t) {
             PoolCalls(work, wide, nullptr, t, 0, calls / 2);
             PoolCalls(work, wide, nullptr, t, calls / 2, calls);
         }},
    };

    const double samples = static_cast<double>(options.points) * calls;
    std::printf("%s: %zu points x %d calls; best of %d; %u hardware threads\n",
                options.texture.c_str(), options.points, calls, options.repeat,
                std::thread::hardware_concurrency());
    std::printf("%-10s %7s %12s %9s %9s %9s %10s\n", "pattern", "threads", "samples/s", "wall s",
                "user s", "system s", "vs same");
    std::vector<double> same(options.threads.size(), 0.0);
    for (const Pattern& pattern : patterns) {
        if (("," + options.patterns + ",").find(std::string(",") + pattern.name + ",") ==
            std::string::npos) {
            continue;
        }
        // An instance of 3 slots is also measured on 3 threads, the count
        // every other one is held against.
        std::vector<int> counts = options.threads;
        const bool fewSlots = std::strcmp(pattern.name, "few-slots") == 0;
        if (fewSlots && std::find(counts.begin(), counts.end(), 3) == counts.end()) {
            counts.insert(std::upper_bound(counts.begin(), counts.end(), 3), 3);
        }
        double threeThreads = 0;
        for (const int t : counts) {
            const auto at = std::find(options.threads.begin(), options.threads.end(), t);
            const double sameRate = at != options.threads.end()
                                        ? same[static_cast<size_t>(at - options.threads.begin())]
                                        : 0.0;
            Timing best{1e300, 0, 0};
            for (int r = 0; r < options.repeat; ++r) {
                const Timing timing = Timed([&] { pattern.run(t); });
                if (timing.wall < best.wall) {
                    best = timing;
                }
            }
            const double rate = samples / best.wall;
            if (std::strcmp(pattern.name, "same") == 0) {
                same[static_cast<size_t>(at - options.threads.begin())] = rate;
            }
            if (fewSlots && t == 3) {
                threeThreads = rate;
            }
            std::printf("%-10s %7d %12.4g %9.3f %9.3f %9.3f", pattern.name, t, rate, best.wall,
                        best.user, best.system);
            if (sameRate > 0) {
                std::printf(
                    " %9.0f%%",
                    100.0 * rate / (std::strcmp(pattern.name, "same") == 0 ? rate : sameRate));
            } else {
                std::printf(" %10s", "-");
            }
            if (fewSlots && threeThreads > 0) {
                std::printf("  %.0f%% of 3 threads", 100.0 * rate / threeThreads);
            }
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    KVE_DestroyInstance(wide);
    KVE_DestroyInstance(other);
    KVE_DestroyInstance(narrow);
    return 0;
}
