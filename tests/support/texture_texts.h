#pragma once

// Texture files written as text for the tests and benchmarks that need a
// graph of a given shape: one fBm node, and chains of Mix nodes.

#include <cstdint>
#include <string>

namespace texture_texts {

inline std::string Header(const std::string& type) {
    return "Torvelle Made\n\nVersion: 2.50\nType: " + type + "\nSource: TEXTURE\n\n{\n";
}

inline const char* Footer() {
    return "}\n\nTrigger_Bank: 1, 1\n";
}

// One node block at layout column `column` with an identity transform.
inline std::string Node(const std::string& line, int32_t column, const std::string& controls) {
    return "    " + line + "\n    {\n        ZephData: " + std::to_string(column) +
           ", 0, 250\n        Transform:\n"
           "            Trans_0              : 1, 0, 0, 0\n"
           "            Trans_1              : 0, 1, 0, 0\n"
           "            Trans_2              : 0, 0, 1, 0\n"
           "        Common:\n" +
           controls + "    }\n";
}

inline std::string FbmControls(int32_t octaves) {
    return "            Octaves              : " + std::to_string(octaves) +
           "\n"
           "            Lacunarity           : 2\n"
           "            Gain                 : 0.5\n";
}

// fBm of the Noise library alone.
inline std::string FbmTexture(int32_t octaves) {
    return Header("Percent") + Node("Noise 1 : fBm Percent", 0, FbmControls(octaves)) + Footer();
}

// Node 1 is the root; node k links its Color_A to node k + 1; the last is
// plain. With noisyAmount the last node's Amount is an fBm of 3 octaves,
// node nodes + 1, so that the chain varies from point to point.
inline std::string ChainTexture(int32_t nodes, bool noisyAmount = false) {
    std::string text = Header("Color");
    for (int32_t k = 1; k <= nodes; ++k) {
        const std::string colorA = k < nodes ? "Link_To " + std::to_string(k + 1) + " | Color"
                                             : std::string("200, 100, 50");
        const std::string amount = noisyAmount && k == nodes
                                       ? "Link_To " + std::to_string(nodes + 1) + " | Percent"
                                       : std::string("0.25");
        text += Node("Color " + std::to_string(k) + " : Mix Color", k - 1,
                     "            Color_A              : " + colorA +
                         "\n"
                         "            Color_B              : 20, 40, 60\n"
                         "            Amount               : " +
                         amount + "\n");
    }
    if (noisyAmount) {
        text +=
            Node("Noise " + std::to_string(nodes + 1) + " : fBm Percent", nodes, FbmControls(3));
    }
    return text + Footer();
}

}  // namespace texture_texts
