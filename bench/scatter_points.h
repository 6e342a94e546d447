#pragma once

#include <cstddef>
#include <vector>

// A fixed scatter of points over [-2, 2)^3, x y z after each other: the
// points the evaluation benchmarks share with bench/python_evaluate_bench.py.
inline std::vector<float> ScatterPoints(size_t count) {
    std::vector<float> points(count * 3);
    for (size_t i = 0; i < count; ++i) {
        points[i * 3 + 0] = static_cast<float>((i * 7919) % 10007) / 10007.0f * 4.0f - 2.0f;
        points[i * 3 + 1] = static_cast<float>((i * 104729) % 10009) / 10009.0f * 4.0f - 2.0f;
        points[i * 3 + 2] = static_cast<float>((i * 1299709) % 10037) / 10037.0f * 4.0f - 2.0f;
    }
    return points;
}
