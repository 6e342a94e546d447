/*
 * Checks the single installed factory behind MakeBuiltinComponent. With none installed a request
 * answers 1 and clears the out pointer; afterwards the factory's own answer passes through.
 */
#include "model/builtin_components.h"

#include <gtest/gtest.h>

#include <cstring>

#include "model/zeph_node.h"

namespace {

ZephNode g_made(KVE_COLOR, kSourceTexture);

int32_t MakeOnlyShader(const char* componentName, const char* kindWord, HookupServer** node) {
    if (std::strcmp(componentName, "Torvelle_Shader") != 0 || std::strcmp(kindWord, "Color") != 0) {
        *node = nullptr;
        return 1;
    }
    *node = &g_made;
    return 0;
}

TEST(BuiltinComponents, NothingIsMadeUntilAFactoryIsInstalledThenItAnswers) {
    // Starts non-null so that the null seen below proves the failing call wrote it.
    HookupServer* node = &g_made;
    SetBuiltinComponentFactory(nullptr);
    EXPECT_EQ(MakeBuiltinComponent("Torvelle_Shader", "Color", &node), 1);
    EXPECT_EQ(node, nullptr);

    SetBuiltinComponentFactory(&MakeOnlyShader);
    EXPECT_EQ(MakeBuiltinComponent("Torvelle_Shader", "Color", &node), 0);
    EXPECT_EQ(node, static_cast<HookupServer*>(&g_made));
    EXPECT_EQ(MakeBuiltinComponent("Torvelle_Shader", "Percent", &node), 1);
    EXPECT_EQ(node, nullptr);
    // MakeOnlyShader writes through its out pointer unchecked, so a null one must be turned away
    // before it gets there.
    EXPECT_EQ(MakeBuiltinComponent("Torvelle_Shader", "Color", nullptr), 1);
    SetBuiltinComponentFactory(nullptr);
}

}  // namespace
