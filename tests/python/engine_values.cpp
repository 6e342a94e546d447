// The C++ engine's values for the Python module's tests: loads a texture as
// the shader's set-up does (the build's components, scale 1) and evaluates
// it straight through the engine interface at the points read from standard
// input, one "x y z nx ny nz" line each, writing each result as three hex
// floats.
//
//   python_engine_values TEXTURE FRAME ATTRIBUTE < points

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "engine/kve_interface.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: python_engine_values TEXTURE FRAME ATTRIBUTE < points\n", stderr);
        return 2;
    }
    KVE_Initialize();
    KVE_LoadComponents("C:/KVE/components/windows/");
    KVE_RebuildCatalogue();
    KVE_Instance* instance = KVE_CreateInstance(1, 2);
    if (instance == nullptr || kve::Load(instance, argv[1]) == 0) {
        std::fprintf(stderr, "python_engine_values: cannot load %s\n", argv[1]);
        return 1;
    }
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    kve::SetTransform(instance, identity);
    EvalRequest request{};
    request.frame = std::strtof(argv[2], nullptr);
    request.attribute = std::atoi(argv[3]);
    request.sampleSize = 0.01f;
    request.bumpScale = 1.0f;
    float x = 0, y = 0, z = 0, nx = 0, ny = 0, nz = 0;
    while (std::cin >> x >> y >> z >> nx >> ny >> nz) {
        const float point[3] = {x, y, z};
        const float normal[3] = {nx, ny, nz};
        for (int c = 0; c < 3; ++c) {
            request.point[c] = point[c];
            request.normal[c] = normal[c];
            request.incident[c] = -normal[c];
        }
        const EvalResult result = kve::Evaluate(instance, &request, nullptr, 0);
        std::printf("%a %a %a\n", static_cast<double>(result.v[0]),
                    static_cast<double>(result.v[1]), static_cast<double>(result.v[2]));
    }
    KVE_DestroyInstance(instance);
    return 0;
}
