/*
 * Takes the example library null.dll through its life under the mock host: refused and accepted
 * initialisation, then nodes for colour, percent and bump outputs that answer the value of a
 * control. Initialize must succeed before nodes are made. The mock's log outlives a single test,
 * so the tests that read it clear it first.
 */
#include <gtest/gtest.h>

#include "tests/plugins/mock_host.h"

namespace {

std::string NullPath() { return std::string(QUINTREL_EXAMPLE_COMPONENTS_DIR) + "/null.dll"; }

void ExpectColor(QMColor got, QMColor want) {
    EXPECT_FLOAT_EQ(got.r, want.r);
    EXPECT_FLOAT_EQ(got.g, want.g);
    EXPECT_FLOAT_EQ(got.b, want.b);
}

extern "C" void* RefuseEverything(const char*, int32_t) { return nullptr; }

TEST(NullComponent, OffersOneComponentAndRefusesAnEngineWithoutItsVersion) {
    mock::Library library(NullPath());
    ASSERT_TRUE(library.HasAllExports());
    using Catalogue = std::vector<std::pair<std::string, std::vector<std::string>>>;
    EXPECT_EQ(library.Catalogue(), (Catalogue{{"Examples", {"Null"}}}));
    EXPECT_EQ(library.getClassName(1), nullptr);
    EXPECT_EQ(library.getComponentName(0, 1), nullptr);
    // The raw export is called with a lookup that finds nothing, so it must report 0; Initialize
    // below then has to work on the same loaded library.
    EXPECT_EQ(library.initialize(&RefuseEverything), 0);
    mock::ClearLog();
    ASSERT_TRUE(library.Initialize());
    EXPECT_TRUE(mock::Log().invalidCallbacks.empty());
    EXPECT_EQ(library.createComponent(0, 1, QM_OUTPUT_COLOR, nullptr, 1), nullptr);
}

TEST(NullComponent, ColorNodeAnswersItsColorControl) {
    mock::Library library(NullPath());
    ASSERT_TRUE(library.Initialize());
    mock::ClearLog();
    mock::Instance node(library, "Examples", "Null", QM_OUTPUT_COLOR);
    ASSERT_NE(node.instance(), nullptr);
    ASSERT_EQ(node.node().controls.size(), 1u);
    const mock::Control& color = node["Color"];
    EXPECT_EQ(color.kind, QM_KIND_COLOR);
    EXPECT_TRUE(color.linkable);
    ExpectColor(node.Evaluate({1, 2, 3}), {0.5f, 0.5f, 0.5f});

    node.SetColor("Color", {0.2f, 0.4f, 1.0f});
    ExpectColor(node.Evaluate({1, 2, 3}), {0.2f, 0.4f, 1.0f});
    auto copy = node.Clone();
    // The copy must carry the colour that was set, not the default grey.
    ExpectColor(copy->Evaluate({0, 0, 0}), {0.2f, 0.4f, 1.0f});

    // Linked: the producer is evaluated at this node's sample.
    node.Link("Color", [](const QMSampleRecord& s) {
        return QMColor{s.point.x, 0.0f, 1.0f};
    });
    // The link wins over the stored colour: red is the sample's x, 0.25, not the 0.2 set earlier.
    ExpectColor(node.Evaluate({0.25f, 0, 0}), {0.25f, 0.0f, 1.0f});
    EXPECT_TRUE(mock::Log().violations.empty());
}

TEST(NullComponent, PercentAndBumpNodesAnswerTheirValue) {
    mock::Library library(NullPath());
    ASSERT_TRUE(library.Initialize());
    for (int32_t output : {QM_OUTPUT_PERCENT, QM_OUTPUT_BUMP}) {
        SCOPED_TRACE(output);
        mock::Instance node(library, "Examples", "Null", output);
        ASSERT_NE(node.instance(), nullptr);
        // The output code given at creation decides the control: Value here, where a colour node
        // has Color.
        EXPECT_EQ(node["Value"].kind, QM_KIND_PERCENT);
        EXPECT_FLOAT_EQ(node.EvaluateValue({0, 0, 0}), 0.5f);
        node.Set("Value", 0.8f);
        EXPECT_FLOAT_EQ(node.EvaluateValue({0, 0, 0}), 0.8f);
    }
}

}  // namespace
