// kve::EvaluateBlock: many samples on one held slot.

#include <algorithm>

#include "components/component_abi.h"
#include "engine/kve_instance.h"
#include "engine/kve_log.h"
#include "engine/sample_evaluation.h"

using namespace kve_detail;

namespace {

constexpr const char* kSource = "KVE_Instance::EvaluateBlock()";

void FailAll(EvalResult* results, int32_t count) {
    std::fill(results, results + count, kFailedEvaluation);
}

// Sample i into the slot's record, field by field as Evaluate writes a request.
void WriteSample(const EvalBlock& block, int32_t i, SampleRecord& record) {
    record.point = {block.pointX[i], block.pointY[i], block.pointZ[i]};
    record.normal = {block.normalX[i], block.normalY[i], block.normalZ[i]};
    record.extraA = block.extraA[i];
    record.extraB = block.extraB[i];
    record.frame = block.frame[i];
    record.sampleSize = block.sampleSize[i];
    record.incident = {block.incidentX[i], block.incidentY[i], block.incidentZ[i]};
    record.cameraDistance = block.cameraDistance[i];
}

}  // namespace

void kve::EvaluateBlock(KVE_Instance* instance, const EvalBlock* block,
                        const TweakOverride* overrides, int32_t overrideCount,
                        EvalResult* results) {
    if (block == nullptr || results == nullptr) {
        KVE_ReportDirect(instance, QM_SEVERITY_ERROR, kSource, "NULL evaluation block or results");
        return;
    }
    // Checked first: the count bounds every write to results.
    const int32_t count = block->count;
    if (count < 1 || count > kMaxBlockSamples) {
        KVE_ReportDirect(instance, QM_SEVERITY_ERROR, kSource, "Invalid evaluation block size");
        return;
    }
    if (!HaveInstance(instance, kSource)) {
        return FailAll(results, count);
    }
    // Before any lock, so that the adapter table is never indexed out of range.
    if (block->attribute < 0 || block->attribute >= kSurfaceAttributeCount) {
        KVE_ReportDirect(instance, QM_SEVERITY_ERROR, kSource,
                         "Invalid surface attribute specified");
        return FailAll(results, count);
    }
    LockedTextureNode node;
    if (!TakeClone(instance, kSource, kNoLockedNode, &node)) {
        return FailAll(results, count);
    }
    SampleRecord& record = *node.record;
    bool applied = true;
    try {
        // Setting the same values again before each sample would change
        // nothing: samples read the tweaks, never write them.
        ApplyOverrides(*node.clone, overrides, overrideCount);
    } catch (...) {
        // A string override that could not be stored: every sample fails,
        // as each would on its own.
        applied = false;
        FailAll(results, count);
    }
    const EvaluationAdapterTable& table = AdapterTableFor(node.root);
    for (int32_t i = 0; applied && i < count; ++i) {
        WriteSample(*block, i, record);
        EvalResult& result = results[i];
        result = kFailedEvaluation;
        try {
            if (!RunAdapter(table, block->attribute, &result, node.root, node.record,
                            block->sampleSize[i], block->bumpScale[i])) {
                result = kFailedEvaluation;
            }
        } catch (...) {
            // Only this sample fails, as it would on its own.
            result = kFailedEvaluation;
        }
    }
    instance->cache.Release(node);
}
