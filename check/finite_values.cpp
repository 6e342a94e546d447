#include "check/finite_values.h"

#include <cstdint>
#include <string>
#include <vector>

#include "check/engine_messages.h"
#include "check/node_names.h"
#include "components/dynamic_texture.h"
#include "document/torvelle.h"
#include "model/sample_record.h"
#include "model/texture_kind.h"

namespace check {
void CheckPoint(size_t index, float point[3]) {
    // A spread over a few units either side of the origin, with the origin
    // itself and points on the axes, where patterns divide by coordinates.
    static const float kPoints[kCheckPointCount][3] = {
        {0.0f, 0.0f, 0.0f},       {0.5f, 0.25f, 0.125f},  {1.0f, 0.0f, 0.0f},
        {0.0f, 1.0f, 0.0f},       {0.0f, 0.0f, 1.0f},     {-0.75f, 0.5f, -0.25f},
        {2.5f, -1.5f, 3.25f},     {-3.0f, -2.0f, -1.0f},  {0.1f, 0.7f, -0.4f},
        {7.25f, 3.5f, -6.0f},     {-0.3f, -0.9f, 0.6f},   {12.0f, -8.0f, 4.0f},
        {0.001f, 0.002f, 0.003f}, {-15.5f, 9.25f, 1.75f}, {4.0f, 4.0f, 4.0f},
        {-1.0f, 1.0f, -1.0f}};
    const float* p = kPoints[index % kCheckPointCount];
    point[0] = p[0];
    point[1] = p[1];
    point[2] = p[2];
}

void EvaluateNodeAt(ZephNode& node, const float point[3], float frame, float out[3]) {
    SampleRecord sample;
    sample.point = Vec3{point[0], point[1], point[2]};
    sample.texturePoint = sample.point;
    sample.normal = Vec3{0.0f, 0.0f, 1.0f};
    sample.frame = frame;
    // No renderer: no view and no sample size.
    sample.incident = Vec3{};
    sample.cameraDistance = 0.0f;
    switch (node.Type()) {
        case KVE_COLOR: {
            const ColorRGB unit = node.EvaluateUnitColor(&sample);
            out[0] = unit.red;
            out[1] = unit.green;
            out[2] = unit.blue;
            return;
        }
        case KVE_PERCENT:
            out[0] = out[1] = out[2] = node.EvaluatePercent(&sample);
            return;
        default:
            out[0] = out[1] = out[2] = node.EvaluateBump(&sample);
            return;
    }
}

void CheckFiniteValues(Torvelle& document, const TextureText& text, Problems* problems) {
    // A component node turns a value that is not finite into 0 and says so
    // once, under its own message source: those messages name the nodes.
    const std::string said = "Evaluate returned a value that is not a finite number; it reads as 0";
    // No renderer gives a frame: the file's own ("Rep_Frame:").
    const auto frame = static_cast<float>(static_cast<uint32_t>(document.Info().repeatFrame));
    EngineMessages messages;
    NodeTable& table = document.Nodes();
    std::vector<bool> reported(table.Size(), false);
    for (size_t i = 0; i < table.Size(); ++i) {
        auto* node = dynamic_cast<T_DynamicTexture*>(table[i].node);
        if (node == nullptr) {
            continue;
        }
        for (size_t p = 0; p < kCheckPointCount; ++p) {
            float point[3];
            float value[3];
            CheckPoint(p, point);
            EvaluateNodeAt(*node, point, frame, value);
        }
        for (const EngineMessage& message : messages.Take()) {
            if (message.text != said) {
                continue;
            }
            // The node evaluated, or else the first node of that source that
            // it reads from and that has not been named yet.
            size_t culprit = table.Size();
            if (message.source == node->MessageSource() && !reported[i]) {
                culprit = i;
            }
            for (size_t j = 0; j < table.Size() && culprit == table.Size(); ++j) {
                auto* other = dynamic_cast<T_DynamicTexture*>(table[j].node);
                if (other != nullptr && !reported[j] && other->MessageSource() == message.source) {
                    culprit = j;
                }
            }
            if (culprit == table.Size()) {
                continue;
            }
            reported[culprit] = true;
            const NodeText* line = text.NodeAt(table[culprit].line);
            problems->push_back({line != nullptr ? line->nodeLine : 0, Severity::kWarning,
                                 NodeLabel(*table[culprit].node, table) +
                                     " answers a value that is not finite (NaN or infinite); "
                                     "the texture reads it as 0"});
        }
    }
}

}  // namespace check
