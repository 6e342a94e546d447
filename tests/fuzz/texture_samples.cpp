/*
 * Hands a texture document to one of two long-lived engine instances and records the raw bits of
 * what it answers over a fixed grid of frames, points and surface attributes. The loop order in
 * SampleTexture sets the layout of that list, and SampleDifference reverses the same layout to
 * name the place of the first mismatch, so the two have to change together.
 */
#include "texture_samples.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "document/torvelle.h"
#include "engine/kve_instance.h"
#include "engine/kve_interface.h"

namespace {

struct Point {
    float point[3];
    float normal[3];
};

// The origin, and points off every grid a pattern might have (inside and
// outside the unit cell, on either side of the origin, far out), with
// normals that face the lights and away.
constexpr Point kPoints[] = {
    {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
    {{0.137f, 0.291f, 0.413f}, {0.267f, 0.535f, 0.802f}},
    {{-1.618f, 2.718f, 0.577f}, {-0.6f, 0.6f, 0.53f}},
    {{3.14159f, -0.7071f, 1.4142f}, {0.6f, -0.6f, 0.53f}},
    {{12.31f, -4.07f, 7.93f}, {0.0f, 1.0f, 0.0f}},
    {{-37.03f, 101.57f, -0.1234f}, {0.0f, 0.0f, -1.0f}},
};
constexpr float kFrames[] = {1.0f, 7.5f, 24.0f};

// Both instances are created on the first call, whichever is asked for, and are then reused by
// later calls. Any value but 0 picks the second.
KVE_Instance* Instance(int which) {
    static KVE_Instance* const instances[2] = {KVE_CreateInstance(0, 1), KVE_CreateInstance(0, 1)};
    return instances[which == 0 ? 0 : 1];
}

// Nine significant digits tell any two different finite floats apart, so even a change in the last
// bit shows in the message.
std::string Text(uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// As bits, 0.0 and -0.0 differ, while a NaN equals another of the same pattern; comparing the
// floats would do the reverse.
uint32_t Bits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

TextureSamples SampleTexture(std::unique_ptr<Torvelle> document, int which) {
    TextureSamples samples;
    KVE_Instance* instance = Instance(which);
    if (instance == nullptr || !instance->cache.SetTorvelle(std::move(document))) {
        return samples;
    }
    kve_detail::DeriveKind(instance);
    samples.loaded = true;
    samples.kind = kve::GetTextureKind(instance);
    for (const float frame : kFrames) {
        for (const Point& p : kPoints) {
            EvalRequest request{};
            std::memcpy(request.point, p.point, sizeof request.point);
            std::memcpy(request.normal, p.normal, sizeof request.normal);
            request.sampleSize = 0.01f;
            request.bumpScale = 1.0f;
            request.frame = frame;
            request.incident[2] = -1.0f;
            request.cameraDistance = 0.5f;
            for (int32_t attribute = 0; attribute < kSurfaceAttributeCount; ++attribute) {
                request.attribute = attribute;
                const EvalResult result = kve::Evaluate(instance, &request, nullptr, 0);
                for (const float v : result.v) {
                    samples.bits.push_back(Bits(v));
                }
            }
        }
    }
    kve::Clear(instance);
    return samples;
}

std::string SampleDifference(const TextureSamples& first, const TextureSamples& second) {
    if (first.loaded != second.loaded) {
        return first.loaded ? "the saved copy was not taken by the engine"
                            : "only the saved copy was taken by the engine";
    }
    if (first.kind != second.kind) {
        return "the kind changed from " + std::to_string(first.kind) + " to " +
               std::to_string(second.kind);
    }
    constexpr size_t kPerPoint = static_cast<size_t>(kSurfaceAttributeCount) * 3;
    constexpr size_t kPointCount = sizeof kPoints / sizeof kPoints[0];
    for (size_t i = 0; i < first.bits.size() && i < second.bits.size(); ++i) {
        if (first.bits[i] != second.bits[i]) {
            // Values run by component, then attribute, then point, then frame. With six points,
            // index 8 * kPerPoint + 4 gives point 8 % 6 = 2, frame index 8 / 6 = 1 (frame 7.5),
            // attribute 4 / 3 = 1 and component 4 % 3 = 1.
            const size_t point = (i / kPerPoint) % kPointCount;
            const size_t frame = i / kPerPoint / kPointCount;
            const size_t attribute = (i % kPerPoint) / 3;
            return std::string("attribute ") + kSurfaceAttributeNames[attribute] + ", point " +
                   std::to_string(point) + ", frame " + std::to_string(kFrames[frame]) +
                   ", component " + std::to_string(i % 3) + ": " + Text(first.bits[i]) + " then " +
                   Text(second.bits[i]);
        }
    }
    // Two documents that were both refused get here with empty lists and count as equal.
    return first.bits.size() == second.bits.size() ? std::string() : "the sample counts differ";
}
