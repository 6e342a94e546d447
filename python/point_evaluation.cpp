#include "point_evaluation.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace pyquintrel {
namespace {

// Points a thread takes at a time: large enough that the shared counter is
// rarely touched, small enough to even out the threads' loads.
constexpr size_t kChunk = 2048;

void EvaluateRange(KVE_Instance* instance, const PointBatch& batch, size_t begin, size_t end,
                   float* out) {
    EvalRequest request{};
    request.frame = batch.frame;
    request.attribute = batch.attribute;
    request.sampleSize = kBumpSampleSize;
    request.bumpScale = kBumpScale;
    for (size_t i = begin; i < end; ++i) {
        const float* p = batch.points + i * 3;
        const float* n = batch.normals != nullptr ? batch.normals + i * 3 : nullptr;
        for (int c = 0; c < 3; ++c) {
            request.point[c] = p[c];
            request.normal[c] = n != nullptr ? n[c] : (c == 2 ? 1.0f : 0.0f);
            // The viewer looks along the normal, onto the surface.
            request.incident[c] = -request.normal[c];
        }
        const EvalResult result = kve::Evaluate(instance, &request, nullptr, 0);
        float* row = out + i * 4;
        if (batch.grey) {
            row[0] = row[1] = row[2] = result.v[0];
        } else {
            row[0] = result.v[0];
            row[1] = result.v[1];
            row[2] = result.v[2];
        }
        row[3] = 1.0f;
    }
}

}  // namespace

void EvaluatePoints(KVE_Instance* instance, const PointBatch& batch, int threads, float* out) {
    const size_t chunks = (batch.count + kChunk - 1) / kChunk;
    const size_t workers = std::min<size_t>(static_cast<size_t>(std::max(threads, 1)), chunks);
    if (workers <= 1) {
        EvaluateRange(instance, batch, 0, batch.count, out);
        return;
    }
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t chunk = next++; chunk < chunks; chunk = next++) {
            const size_t begin = chunk * kChunk;
            EvaluateRange(instance, batch, begin, std::min(begin + kChunk, batch.count), out);
        }
    };
    std::vector<std::thread> pool;
    try {
        for (size_t i = 1; i < workers; ++i) {
            pool.emplace_back(work);
        }
    } catch (const std::system_error&) {
        // The threads started and this one still do all the work.
    }
    work();
    for (std::thread& thread : pool) {
        thread.join();
    }
}

}  // namespace pyquintrel
