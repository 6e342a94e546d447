// The machine's own ceiling for a render's thread scaling: threads take rows
// of items from an atomic counter, as the render host does, and each item is
// a fixed run of arithmetic with no memory traffic and no lock. How much
// faster T threads finish than one is what the processor (and whatever else
// runs on it) allows any render of that shape.
//
// Two kinds of item: "chain" (the default), one chain of integer steps that
// waits on its own latency and so leaves most of a core's units idle; and
// "mixed", four independent chains of floating-point steps with square roots
// and divisions, which keep the units busy as shading does. Where two
// hardware threads share a core (or the divider), the second loses more
// than the first.
//
//   thread_ceiling THREADS ROWS COLUMNS WORK [chain|mixed]
// prints the seconds taken, then a checksum (so the work cannot be left out).

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

uint64_t Item(uint64_t seed, long work) {
    uint64_t x = seed | 1u;
    for (long i = 0; i < work; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        x *= 0x9e3779b97f4a7c15ULL;
    }
    return x;
}

// Each chain stays within a few orders of magnitude of 1 (no denormals, no
// infinities), whatever the seed.
uint64_t MixedItem(uint64_t seed, long work) {
    float a = 1.0f + static_cast<float>(seed & 255u) * (1.0f / 256.0f);
    float b = a + 0.5f;
    float c = a + 0.25f;
    float d = a + 0.125f;
    for (long i = 0; i < work; ++i) {
        a = std::sqrt(a * 1.0001f + 0.5f);
        b = b / (b * 0.5f + 0.75f) + 0.5f;
        c = c * 0.999f + std::sqrt(c);
        d = (d + 1.0f) / (d + 0.5f);
    }
    return std::bit_cast<uint32_t>(a + b + c + d);
}

long Argument(const char* text, long low) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= low ? value : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool counted = argc == 5 || argc == 6;
    const long threads = counted ? Argument(argv[1], 1) : -1;
    const long rows = counted ? Argument(argv[2], 1) : -1;
    const long columns = counted ? Argument(argv[3], 1) : -1;
    const long work = counted ? Argument(argv[4], 0) : -1;
    const char* kind = argc == 6 ? argv[5] : "chain";
    const bool mixed = std::strcmp(kind, "mixed") == 0;
    if (threads < 0 || rows < 0 || columns < 0 || work < 0 ||
        (!mixed && std::strcmp(kind, "chain") != 0)) {
        std::fprintf(stderr,
                     "usage: thread_ceiling THREADS ROWS COLUMNS WORK [chain|mixed] (whole "
                     "numbers)\n");
        return 2;
    }
    const auto item = mixed ? MixedItem : Item;
    std::atomic<long> nextRow{0};
    std::atomic<uint64_t> checksum{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (long t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            uint64_t sum = 0;
            for (long row = nextRow++; row < rows; row = nextRow++) {
                for (long x = 0; x < columns; ++x) {
                    sum += item(static_cast<uint64_t>(row * columns + x), work);
                }
            }
            checksum += sum;
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.6f %llu\n", seconds, static_cast<unsigned long long>(checksum.load()));
    return 0;
}
