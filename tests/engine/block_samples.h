/*
 * Runs one list of evaluation requests through two entry points so that a test can compare the
 * answers. A list from Requests goes to OneByOne, which calls Evaluate for each request, and to
 * InBlocks, which slices it with Pack and calls EvaluateBlock. Both keep the request order, so
 * equal indices belong to the same request, and FirstDifference gives the first index whose bits
 * disagree. The comparison means something only when both runs get the same instance and
 * overrides.
 */
#pragma once

// Samples for comparing EvaluateBlock with Evaluate: requests that differ in
// every field, packed into blocks, and results compared bit for bit.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/kve_interface.h"

namespace block_samples {

// count requests of one attribute over a range of points, normals, frames
// (first to last frame and beyond) and sample sizes.
inline std::vector<EvalRequest> Requests(int32_t count, int32_t attribute, float firstFrame,
                                         float lastFrame) {
    std::vector<EvalRequest> requests(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        EvalRequest& r = requests[static_cast<size_t>(i)];
        const auto f = static_cast<float>(i);
        r.point[0] = -1.3f + 0.0371f * f;
        r.point[1] = 0.7f - 0.0213f * f;
        // The remainders by 11, 5, 4 and 3 share no factor, so one combination of these cycled
        // values returns only after 660 requests.
        r.point[2] = 0.05f * static_cast<float>(i % 11) - 0.2f;
        r.normal[0] = 0.1f * static_cast<float>(i % 5) - 0.2f;
        r.normal[1] = 0.3f;
        r.normal[2] = 0.9f;
        r.sampleSize = 0.002f + 0.001f * static_cast<float>(i % 4);
        r.bumpScale = 0.5f + 0.25f * static_cast<float>(i % 3);
        // The last request stays just short of lastFrame + 2: with frames 0 to 6 and a count of 8
        // the frames are 0, 1, up to 7, so one lies past the end.
        r.frame = firstFrame + (lastFrame + 2.0f - firstFrame) * f / static_cast<float>(count);
        r.incident[0] = 0.0f;
        r.incident[1] = -0.2f;
        r.incident[2] = -1.0f;
        r.cameraDistance = 0.25f + 0.5f * f / static_cast<float>(count);
        r.attribute = attribute;
        r.extraB = 0.01f * f;
        r.extraA = 1.0f - 0.01f * f;
    }
    return requests;
}

// Requests [begin, begin + count) as one block.
inline EvalBlock Pack(const std::vector<EvalRequest>& requests, size_t begin, int32_t count) {
    // Value initialization zeroes the lanes past count, so a short block carries no stray values.
    EvalBlock block{};
    block.count = count;
    // A block has a single attribute, taken from its first request, so all requests packed
    // together must share it and begin must be a valid index.
    block.attribute = requests[begin].attribute;
    for (int32_t i = 0; i < count; ++i) {
        const EvalRequest& r = requests[begin + static_cast<size_t>(i)];
        block.pointX[i] = r.point[0];
        block.pointY[i] = r.point[1];
        block.pointZ[i] = r.point[2];
        block.normalX[i] = r.normal[0];
        block.normalY[i] = r.normal[1];
        block.normalZ[i] = r.normal[2];
        block.sampleSize[i] = r.sampleSize;
        block.bumpScale[i] = r.bumpScale;
        block.frame[i] = r.frame;
        block.incidentX[i] = r.incident[0];
        block.incidentY[i] = r.incident[1];
        block.incidentZ[i] = r.incident[2];
        block.cameraDistance[i] = r.cameraDistance;
        block.extraB[i] = r.extraB;
        block.extraA[i] = r.extraA;
    }
    return block;
}

inline std::vector<EvalResult> OneByOne(KVE_Instance* instance,
                                        const std::vector<EvalRequest>& requests,
                                        const TweakOverride* overrides = nullptr,
                                        int32_t overrideCount = 0) {
    std::vector<EvalResult> results;
    for (const EvalRequest& request : requests) {
        results.push_back(kve::Evaluate(instance, &request, overrides, overrideCount));
    }
    return results;
}

// Every request, in blocks of blockSize (the last one shorter).
inline std::vector<EvalResult> InBlocks(KVE_Instance* instance,
                                        const std::vector<EvalRequest>& requests, int32_t blockSize,
                                        const TweakOverride* overrides = nullptr,
                                        int32_t overrideCount = 0) {
    // Sized up front, because each block writes its results at its own offset.
    std::vector<EvalResult> results(requests.size());
    // blockSize must be positive, since it is the loop's step. Ten requests in blocks of 4 give
    // counts 4, 4 and 2.
    for (size_t begin = 0; begin < requests.size(); begin += static_cast<size_t>(blockSize)) {
        const auto count = static_cast<int32_t>(
            std::min<size_t>(static_cast<size_t>(blockSize), requests.size() - begin));
        const EvalBlock block = Pack(requests, begin, count);
        kve::EvaluateBlock(instance, &block, overrides, overrideCount, &results[begin]);
    }
    return results;
}

// Bit patterns, so that NaNs compare too.
inline bool SameBits(const EvalResult& a, const EvalResult& b) {
    // The bits also tell 0.0 from -0.0, which == would call equal.
    return std::memcmp(a.v, b.v, sizeof a.v) == 0;
}

// The index of the first result that differs, or -1.
inline int64_t FirstDifference(const std::vector<EvalResult>& a, const std::vector<EvalResult>& b) {
    if (a.size() != b.size()) {
        // Lists of different length differ at 0 by convention, even when one is empty, so -1 means
        // equal length and equal bits.
        return 0;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (!SameBits(a[i], b[i])) {
            return static_cast<int64_t>(i);
        }
    }
    return -1;
}

}  // namespace block_samples
