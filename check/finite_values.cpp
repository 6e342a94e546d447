#include "check/finite_values.h"

#include <cmath>
#include <string>
#include <vector>

#include "check/graph_checks.h"
#include "check/node_names.h"
#include "components/dynamic_texture.h"
#include "document/torvelle.h"
#include "fileformat/number_text.h"
#include "model/sample_record.h"
#include "model/texture_kind.h"

namespace check {
namespace {

struct Found {
    bool nonFinite = false;
    size_t point = 0;
};

}  // namespace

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

void EvaluateNodeAt(ZephNode& node, const float point[3], float out[3]) {
    SampleRecord sample;
    sample.point = Vec3{point[0], point[1], point[2]};
    sample.texturePoint = sample.point;
    sample.normal = Vec3{0.0f, 0.0f, 1.0f};
    switch (node.Type()) {
        case KVE_COLOR: {
            const ColorRGB color = node.EvaluateColor(&sample);
            out[0] = color.red / 255.0f;
            out[1] = color.green / 255.0f;
            out[2] = color.blue / 255.0f;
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
    NodeTable& table = document.Nodes();
    std::vector<const T_DynamicTexture*> components(table.Size(), nullptr);
    for (size_t i = 0; i < table.Size(); ++i) {
        components[i] = dynamic_cast<const T_DynamicTexture*>(table[i].node);
    }
    // A component node reads a non-finite answer as 0 and keeps a note of it;
    // the note may come from evaluating a node that reads it, so every node
    // is evaluated at a point before any is asked, and each is named at the
    // first point that set its note.
    std::vector<Found> found(table.Size());
    for (size_t p = 0; p < kCheckPointCount; ++p) {
        float point[3];
        CheckPoint(p, point);
        for (size_t i = 0; i < table.Size(); ++i) {
            if (components[i] == nullptr) {
                continue;
            }
            float value[3];
            EvaluateNodeAt(*table[i].node, point, value);
        }
        for (size_t i = 0; i < table.Size(); ++i) {
            if (components[i] != nullptr && !found[i].nonFinite &&
                components[i]->NonFiniteReported()) {
                found[i] = Found{true, p};
            }
        }
    }
    for (size_t i = 0; i < table.Size(); ++i) {
        if (!found[i].nonFinite) {
            continue;
        }
        float point[3];
        CheckPoint(found[i].point, point);
        const NodeText* node = text.NodeAt(table[i].line);
        problems->push_back(
            {node != nullptr ? node->nodeLine : 0, Severity::kWarning,
             NodeLabel(*table[i].node, table) + " answers a value that is not a finite number at " +
                 NumberText(point[0]) + ", " + NumberText(point[1]) + ", " + NumberText(point[2])});
    }
}

}  // namespace check
