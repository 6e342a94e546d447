// IsBumpLinked on every example file: 1 exactly for a shaded texture with a
// shader whose Surface_Bump is linked, the root's or one below it (the
// examples link only the second shader's), which is what makes the shader's
// auto source choose Color+Bump.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/kve_interface.h"

namespace {

namespace fs = std::filesystem;

TEST(KveBumpLink, EveryExampleAnswersWhetherAShaderLinksItsBump) {
    setenv("QUINTREL_DRIVE_C", QUINTREL_DRIVE_C_DIR, 1);
    ASSERT_EQ(KVE_LoadComponents("C:/KVE/components/windows/"), 1);
    KVE_RebuildCatalogue();
    int linked = 0;
    int examples = 0;
    for (const auto& entry : fs::directory_iterator(QUINTREL_EXAMPLES_DIR)) {
        if (entry.path().extension() != ".tdf") {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text(std::istreambuf_iterator<char>(in), {});
        const bool expected = text.find("Type: Shaded") != std::string::npos &&
                              text.find("Surface_Bump         : Link_To") != std::string::npos;
        KVE_Instance* instance = KVE_CreateInstance(0, 1);
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(kve::Load(instance, entry.path().string().c_str()), 1);
        EXPECT_EQ(kve::IsBumpLinked(instance), expected ? 1 : 0);
        KVE_DestroyInstance(instance);
        linked += expected;
        ++examples;
    }
    EXPECT_GT(linked, 0);
    EXPECT_GT(examples, linked);
    KVE_Instance* empty = KVE_CreateInstance(0, 1);
    EXPECT_EQ(kve::IsBumpLinked(empty), 0) << "nothing loaded";
    KVE_DestroyInstance(empty);
}

}  // namespace
