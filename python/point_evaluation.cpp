#include "point_evaluation.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <system_error>
#include <thread>
#include <vector>

namespace pyquintrel {
namespace {

// Points a thread takes at a time: large enough that the shared counter is
// rarely touched, small enough to even out the threads' loads.
constexpr size_t kChunk = 2048;

// The block's fields that every point shares.
void FillShared(EvalBlock& block, const PointBatch& batch) {
    block.attribute = batch.attribute;
    std::fill(std::begin(block.frame), std::end(block.frame), batch.frame);
    std::fill(std::begin(block.sampleSize), std::end(block.sampleSize), kBumpSampleSize);
    std::fill(std::begin(block.bumpScale), std::end(block.bumpScale), kBumpScale);
}

// Points [begin, end) in blocks: each answers what its own Evaluate call would.
void EvaluateRange(KVE_Instance* instance, const PointBatch& batch, size_t begin, size_t end,
                   float* out) {
    EvalBlock block{};
    FillShared(block, batch);
    EvalResult results[kMaxBlockSamples];
    for (size_t first = begin; first < end; first += kMaxBlockSamples) {
        const auto count = static_cast<int32_t>(std::min<size_t>(kMaxBlockSamples, end - first));
        block.count = count;
        for (int32_t k = 0; k < count; ++k) {
            const size_t i = first + static_cast<size_t>(k);
            const float* p = batch.points + i * 3;
            const float* n = batch.normals != nullptr ? batch.normals + i * 3 : nullptr;
            block.pointX[k] = p[0];
            block.pointY[k] = p[1];
            block.pointZ[k] = p[2];
            block.normalX[k] = n != nullptr ? n[0] : 0.0f;
            block.normalY[k] = n != nullptr ? n[1] : 0.0f;
            block.normalZ[k] = n != nullptr ? n[2] : 1.0f;
            // The viewer looks along the normal, onto the surface.
            block.incidentX[k] = -block.normalX[k];
            block.incidentY[k] = -block.normalY[k];
            block.incidentZ[k] = -block.normalZ[k];
        }
        kve::EvaluateBlock(instance, &block, nullptr, 0, results);
        for (int32_t k = 0; k < count; ++k) {
            const EvalResult& result = results[k];
            float* row = out + (first + static_cast<size_t>(k)) * 4;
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
