// The machine's own ceiling for a render's thread scaling: threads take rows
// of items from an atomic counter, as the render host does, and each item is
// a fixed chain of integer arithmetic with no memory traffic and no lock. How
// much faster T threads finish than one is what the processor (and whatever
// else runs on it) allows any render of that shape.
//
//   thread_ceiling THREADS ROWS COLUMNS WORK
// prints the seconds taken, then a checksum (so the work cannot be left out).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

long Argument(const char* text, long low) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= low ? value : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const long threads = argc == 5 ? Argument(argv[1], 1) : -1;
    const long rows = argc == 5 ? Argument(argv[2], 1) : -1;
    const long columns = argc == 5 ? Argument(argv[3], 1) : -1;
    const long work = argc == 5 ? Argument(argv[4], 0) : -1;
    if (threads < 0 || rows < 0 || columns < 0 || work < 0) {
        std::fprintf(stderr, "usage: thread_ceiling THREADS ROWS COLUMNS WORK (whole numbers)\n");
        return 2;
    }
    std::atomic<long> nextRow{0};
    std::atomic<uint64_t> checksum{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (long t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            uint64_t sum = 0;
            for (long row = nextRow++; row < rows; row = nextRow++) {
                for (long x = 0; x < columns; ++x) {
                    sum += Item(static_cast<uint64_t>(row * columns + x), work);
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
