#pragma once

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/cli_runner.h"

// What the install and package tests share: reports of child runs and the
// comparison of a render with its reference picture.
namespace install_test {

inline const std::string kReferences = std::string(QUINTREL_SOURCE_DIR) + "/tests/data/examples/";
// The size and tolerance of the example references.
inline constexpr int kSize = 64;
inline constexpr int kTolerance = 2;

inline std::string Describe(const host_test::ProcessResult& run) {
    return "exit " + std::to_string(run.exitCode) + "\n" + run.out + run.err;
}

// The largest difference of any channel between the picture and the
// example's reference; -1 when they cannot be compared.
inline int DifferenceFromReference(const std::string& picture, const std::string& example) {
    const host_test::DecodedImage a = host_test::ReadImage(picture);
    const host_test::DecodedImage b = host_test::ReadImage(kReferences + example + ".png");
    if (!a.valid || !b.valid || a.width != b.width || a.height != b.height) {
        return -1;
    }
    int largest = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) {
        largest = std::max(largest, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    }
    return largest;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace install_test
