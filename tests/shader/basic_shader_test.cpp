/*
 * Exercises the basic shader node through its public interface: light directions, creation by
 * name, the control description against the written block, link queries, binding to a document,
 * cloning and link redirection. A test typically sets controls or links holders such as
 * surfaceColor to small producers, then checks what the shader reports or copies. Link takes the
 * producer, an id that picks one of the producer's interfaces, and the shader's link context, and
 * returns 0 on success. The tests share no mutable state. Objects that the factory,
 * DescribeControls, ListInputNodes and Clone hand back belong to the caller, so the tests hold
 * them in smart pointers or delete them.
 */
#include "shader/basic_shader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/torvelle.h"
#include "model/control_description.h"
#include "model/node_map.h"
#include "model/node_table.h"
#include "shader/builtin_factory.h"
#include "tests/shader/shader_test_nodes.h"
#include "tests/support/test_producer.h"

namespace {

using quintrel_test::PlainTexture;
using quintrel_test::StandInDocument;
using quintrel_test::TestProducer;

// Recomputes each direction in double precision from its formula, so the shader's own float result
// is checked against an independent value.
TEST(BasicShader, LightDirectionsFollowRiseAndRotate) {
    struct Case {
        float rise;
        float rotate;
    };
    // The defaults of both lights, then the two ends of the rise.
    const Case cases[] = {{0.7f, 0.85f}, {0.03f, 0.15f}, {0.0f, 0.25f}, {1.0f, 0.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rise " << c.rise << " rotate " << c.rotate);
        const double pi = 3.14159265358979;
        // Rotate is a fraction of a full turn and rise a fraction of a quarter turn. Rise 0 with
        // rotate 0.25 gives (1, 0, 0), in the xy plane; rise 1 makes the cosine zero, so the
        // result is (0, 0, -1) whatever the rotate.
        const double x = std::sin(2 * pi * c.rotate) * std::cos(pi * c.rise / 2);
        const double y = std::cos(2 * pi * c.rotate) * std::cos(pi * c.rise / 2);
        const double z = -std::sin(pi * c.rise / 2);
        const Vec3 d = Tc_BasicShader::LightDirection(c.rise, c.rotate);
        EXPECT_NEAR(d.x, x, 1e-5);
        EXPECT_NEAR(d.y, y, 1e-5);
        EXPECT_NEAR(d.z, z, 1e-5);
    }
    Tc_BasicShader shader;
    const double pi = 3.14159265358979;
    // A new shader must already hold directions for its default controls. Rise 0.7 and rotate 0.85
    // give the angles 2 * 0.85 = 1.7 pi and 0.7 / 2 = 0.35 pi.
    EXPECT_NEAR(shader.Light1Direction().x, std::sin(1.7 * pi) * std::cos(0.35 * pi), 1e-5);
    EXPECT_NEAR(shader.Light1Direction().z, -std::sin(0.35 * pi), 1e-5);
    // Changed controls take effect only when the node is told.
    shader.light1Rise = 1.0f;
    // The stored direction still belongs to rise 0.7, where z is about -0.89, so it lies above
    // -0.95. Only ControlsChanged brings it to -1.
    EXPECT_GT(shader.Light1Direction().z, -0.95f);
    EXPECT_EQ(shader.ControlsChanged(nullptr, 0), 0);
    EXPECT_NEAR(shader.Light1Direction().z, -1.0f, 1e-6);
}

// Names must match exactly: a lower-case kind, a trailing space or an unknown component is refused
// with status 1 and a null node. Both accepted names yield the same class.
TEST(BasicShader, FactoryMakesShadersOnlyForItsNamesAndColor) {
    struct Case {
        const char* component;
        const char* kind;
        bool made;
    };
    const Case cases[] = {
        {"Torvelle_Shader", "Color", true}, {"Basic_Shader", "Color", true},
        {"Basic_Shader", "Percent", false}, {"Torvelle_Shader", "color", false},
        {"Basic_Shader ", "Color", false},  {"Noise", "Color", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.component << "/" << c.kind);
        HookupServer* node = reinterpret_cast<HookupServer*>(&node);  // must be overwritten
        const int32_t status = CreateBuiltinComponent(c.component, c.kind, &node);
        EXPECT_EQ(status, c.made ? 0 : 1);
        // Takes ownership before the checks, because a failing ASSERT leaves the test at once and
        // would otherwise leak the shader.
        std::unique_ptr<HookupServer> owned(node);
        if (c.made) {
            // The cast proves the concrete class; the type and source checks that follow cover
            // what the constructor passed to the base.
            auto* shader = dynamic_cast<Tc_BasicShader*>(node);
            ASSERT_NE(shader, nullptr);
            EXPECT_EQ(shader->Type(), KVE_SHADED);
            EXPECT_EQ(shader->Source(), kSourceShader);
        } else {
            EXPECT_EQ(node, nullptr);
        }
    }
}

// One row of tests/data/shader/description.txt.
struct DescriptionRow {
    // Position passed to Entry(). The test also derives the value it stores from it, so it must
    // differ from row to row.
    int index = 0;
    std::string name;
    // One of "color", "percent" or "bump"; another word ends the test at an assertion.
    std::string kind;
    int32_t layoutId = 0;
    // "yes" means true and any other word counts as false, here and in described.
    std::string linkable;
    std::string described;
    float minimum = 0;
    float maximum = 0;
    uint32_t flags = 0;
};

// Reads the expected rows, skipping blank lines and those that start with '#'. If the file can't
// be opened the result is empty, and the caller's check for 26 rows then stops the test.
std::vector<DescriptionRow> DescriptionRows() {
    std::ifstream file(std::string(QUINTREL_TEST_DATA_DIR) + "/shader/description.txt");
    EXPECT_TRUE(file.is_open());
    std::vector<DescriptionRow> rows;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        DescriptionRow row;
        // Fields are split at white space, so a name can't contain a space. A short or malformed
        // line fails the check below but is still appended, which keeps the row count meaningful.
        fields >> row.index >> row.name >> row.kind >> row.layoutId >> row.linkable >>
            row.described >> row.minimum >> row.maximum >> row.flags;
        EXPECT_FALSE(fields.fail()) << line;
        rows.push_back(row);
    }
    return rows;
}

// The description's rows are kept as a file; each entry's handle must be the
// value that the block line of its name writes, which a distinct value put
// through the handle shows.
TEST(BasicShader, DescriptionListsTransformThenTheTwentySixControls) {
    Tc_BasicShader shader;
    std::unique_ptr<ControlDescription> description(shader.DescribeControls(nullptr));
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->Name(), "Torvelle_Shader");
    // One transform entry at index 0, then the 26 controls.
    ASSERT_EQ(description->EntryCount(), 27);
    EXPECT_EQ(description->Entry(0)->name, "Transform ");

    const std::vector<DescriptionRow> rows = DescriptionRows();
    ASSERT_EQ(rows.size(), 26u);
    std::vector<std::string> expectedLines;
    // Each pass checks one entry's properties, stores a value through its handle and records the
    // line that Write should then produce for it. The comparison comes after the loop, once all
    // the values are in place.
    for (const DescriptionRow& row : rows) {
        SCOPED_TRACE(row.name);
        const ControlDescriptionEntry* entry = description->Entry(row.index);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->name, row.name);
        EXPECT_EQ(entry->layoutId, row.layoutId);
        EXPECT_EQ(entry->linkable, row.linkable == "yes");
        EXPECT_EQ(entry->descriptionFlag, row.described == "yes");
        EXPECT_TRUE(entry->enabled);
        EXPECT_FLOAT_EQ(entry->minimum, row.minimum);
        EXPECT_FLOAT_EQ(entry->maximum, row.maximum);
        EXPECT_EQ(entry->flags, row.flags);

        // The index makes each value recognisable. Row 5 would write "5, 10, 3" as a colour,
        // "0.05" as a percent and "5.25" as a bump, so a handle that points at another control
        // shows up as a wrong line.
        const float n = static_cast<float>(row.index);
        std::string value;
        if (row.kind == "color") {
            EXPECT_EQ(entry->kind, kValueColor);
            const ColorRGB color{n, 2 * n, 3};
            // The handle is untyped, and what it points to depends on linkable: a holder object
            // for linkable entries, the bare value for the others. Casting to the wrong one would
            // write over unrelated memory, so the kind is checked first.
            if (entry->linkable) {
                static_cast<DFcolor*>(entry->handle)->SetColor(color);
            } else {
                *static_cast<ColorRGB*>(entry->handle) = color;
            }
            value = std::to_string(row.index) + ", " + std::to_string(2 * row.index) + ", 3";
        } else if (row.kind == "percent") {
            EXPECT_EQ(entry->kind, kValuePercent);
            const float fraction = n / 100.0f;
            if (entry->linkable) {
                static_cast<DFpercent*>(entry->handle)->SetPercent(fraction);
            } else {
                *static_cast<float*>(entry->handle) = fraction;
            }
            // Six significant digits, trailing zeros dropped: 0.02, 0.1, 0.26.
            value = row.index < 10        ? "0.0" + std::to_string(row.index)
                    : row.index % 10 == 0 ? "0." + std::to_string(row.index / 10)
                                          : "0." + std::to_string(row.index);
        } else {
            ASSERT_EQ(row.kind, "bump");
            EXPECT_EQ(entry->kind, kValueBump);
            static_cast<DFfloat*>(entry->handle)->SetFloat(n + 0.25f);
            value = std::to_string(row.index) + ".25";
        }
        std::string padded = row.name;
        // Names are padded to 20 columns but never cut: a 13-character name gets seven spaces, and
        // the max leaves a longer one whole.
        padded.resize(std::max<size_t>(padded.size(), 20), ' ');
        expectedLines.push_back("            " + padded + " : " + value);
    }

    NodeTable table;
    table.Append(&shader, 1, 0);
    std::ostringstream written;
    ASSERT_EQ(shader.Write(written, &table), 0);
    std::vector<std::string> colorLines;
    std::istringstream lines(written.str());
    bool inColor = false;
    // Collects the lines after the "Color:" heading that begin with twelve spaces. The flag is not
    // cleared again, so an unexpected extra line at that depth also ends up in the list and fails
    // the comparison.
    for (std::string line; std::getline(lines, line);) {
        if (line == "        Color:") {
            inColor = true;
        } else if (inColor && line.rfind("            ", 0) == 0) {
            colorLines.push_back(line);
        }
    }
    // Compares order as well as content: the rows of the data file must stand in the order in
    // which the shader writes its controls.
    EXPECT_EQ(colorLines, expectedLines);
}

// The list follows the shader's fixed input order, not the order of linking, and a producer that
// feeds several inputs appears once for each of them.
TEST(BasicShader, InputNodesAreListedInTheirOwnOrderOncePerInput) {
    Tc_BasicShader shader;
    TestProducer first;
    TestProducer second;
    // Linked in another order than the list gives them.
    ASSERT_EQ(shader.luminosity.Link(&first, 0, shader.LinkContext()), 0);
    ASSERT_EQ(shader.diffuseLevel.Link(&first, 1, shader.LinkContext()), 0);
    ASSERT_EQ(shader.surfaceColor.Link(&second, 0, shader.LinkContext()), 0);
    ASSERT_EQ(shader.specularFunction.Link(&second, 0, shader.LinkContext()), 0);
    ASSERT_EQ(shader.anisotropy.Link(&first, 0, shader.LinkContext()), 0);
    std::unique_ptr<NodeList> list(shader.ListInputNodes());
    ASSERT_NE(list, nullptr);
    // Surface_Color, Diffuse_Level, Anisotropy, Specular_Function, Luminosity.
    const std::vector<HookupServer*> expected = {&second, &first, &first, &second, &first};
    std::vector<HookupServer*> listed;
    // Rewind sets the cursor to the start before the walk. Current returns a pointer to the stored
    // element, hence the dereference.
    for (list->Rewind(); !list->AtEnd(); list->Next()) {
        listed.push_back(*list->Current());
    }
    EXPECT_EQ(listed, expected);
}

// Several attribute numbers can be answered by one input. Of the three links made here, only the
// diffuse level's producer is not a texture node, so attributes 1 and 3, linked but without a
// texture, must both come from it.
TEST(BasicShader, AttributeQueriesShareInputsInPairs) {
    Tc_BasicShader shader;
    PlainTexture color(KVE_COLOR, kSourceTexture);
    PlainTexture bump(KVE_BUMP, kSourceGenerator);
    TestProducer other;
    ASSERT_EQ(shader.surfaceColor.Link(&color, 0, shader.LinkContext()), 0);
    ASSERT_EQ(shader.surfaceBump.Link(&bump, 2, shader.LinkContext()), 0);
    // Linked, but not to a texture node.
    ASSERT_EQ(shader.diffuseLevel.Link(&other, 0, shader.LinkContext()), 0);

    struct Case {
        int32_t attribute;
        // Expected answer when the second argument is false, so that a producer of whatever sort
        // counts.
        bool anyLink;
        // Expected answer when the argument is true, so that only texture nodes count.
        bool textureLink;
    };
    // The last rows cover attributes with nothing linked behind them and the number -1, which must
    // answer false rather than read outside a table.
    const Case cases[] = {
        {0, true, true},    {8, true, true},    {2, true, true},    {21, true, true},
        {1, true, false},   {3, true, false},   {4, false, false},  {14, false, false},
        {22, false, false}, {-1, false, false}, {23, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        EXPECT_EQ(shader.IsAttributeLinked(c.attribute, false), c.anyLink);
        EXPECT_EQ(shader.IsAttributeLinked(c.attribute, true), c.textureLink);
    }
}

// A source getter returns the linked producer only if its value type fits the input and its source
// is acceptable. Textures and generators pass either way, a document source only when nesting is
// allowed, and a trigger source not at all.
TEST(BasicShader, SourceGettersCheckTypeAndSource) {
    struct Case {
        const char* what;
        int32_t type;
        int32_t source;
        bool plain;   // found without nesting
        bool nested;  // found with nesting allowed
    };
    const Case cases[] = {
        {"colour texture", KVE_COLOR, kSourceTexture, true, true},
        {"colour generator", KVE_COLOR, kSourceGenerator, true, true},
        {"source 1", KVE_COLOR, kSourceDocument, false, true},
        {"trigger source", KVE_COLOR, kSourceTrigger, false, false},
        {"percent texture", KVE_PERCENT, kSourceTexture, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tc_BasicShader shader;
        PlainTexture producer(c.type, c.source);
        // Linking succeeds for all the cases, even the percent texture on a colour input; the
        // filtering is left to the getter.
        ASSERT_EQ(shader.environment.Link(&producer, 0, shader.LinkContext()), 0);
        EXPECT_EQ(shader.GetEnvironmentSource(false), c.plain ? &producer : nullptr);
        EXPECT_EQ(shader.GetEnvironmentSource(true), c.nested ? &producer : nullptr);
        EXPECT_EQ(shader.GetSurfaceColorSource(true), nullptr) << "an unlinked input";
    }
    // Percent inputs want percent textures, bump inputs bump textures.
    Tc_BasicShader shader;
    PlainTexture percent(KVE_PERCENT, kSourceTexture);
    PlainTexture bump(KVE_BUMP, kSourceTexture);
    ASSERT_EQ(shader.alpha.Link(&percent, 1, shader.LinkContext()), 0);
    ASSERT_EQ(shader.refraction.Link(&bump, 2, shader.LinkContext()), 0);
    // A bump texture can be linked to this percent input through id 1, yet the getter below
    // returns null because the node's own type is bump.
    ASSERT_EQ(shader.clearCoatLevel.Link(&bump, 1, shader.LinkContext()), 0);
    EXPECT_EQ(shader.GetAlphaSource(false), &percent);
    EXPECT_EQ(shader.GetRefractionSource(false), &bump);
    EXPECT_EQ(shader.GetClearCoatLevelSource(false), nullptr);
}

// Without a link, the anisotropic direction is the y axis, the surface bump returns the sample's
// normal unchanged and the elevation is 0.
TEST(BasicShader, VectorGettersFallBackWhenUnlinked) {
    Tc_BasicShader shader;
    SampleRecord sample;
    sample.point = {0.5f, 0, 0};
    // Already of unit length (0.36 + 0.64 = 1), so normalizing it would not change the expected
    // result.
    sample.normal = {0, 0.6f, 0.8f};
    EXPECT_EQ(shader.GetAnisotropicDirection(&sample, 0.1f, 1), (Vec3{0, 1, 0}));
    EXPECT_EQ(shader.GetSurfaceBump(&sample, 0.1f, 1), sample.normal);
    EXPECT_EQ(shader.GetElevation(&sample), 0.0f);

    // Linked: the producer's bump at the shader's sample. A slope in x
    // tilts the normal away from +x.
    PlainTexture bump(KVE_BUMP, kSourceTexture);
    bump.height = 0.75f;
    ASSERT_EQ(shader.surfaceBump.Link(&bump, 2, shader.LinkContext()), 0);
    // The elevation is the producer's height as it stands, while the normal depends only on how
    // the height changes around the sample.
    EXPECT_EQ(shader.GetElevation(&sample), 0.75f);
    const Vec3 flat = shader.GetSurfaceBump(&sample, 0.1f, 1);
    EXPECT_NEAR(flat.y, 0.6f, 1e-5) << "a constant bump keeps the normal";
    EXPECT_NEAR(flat.z, 0.8f, 1e-5);
}

// The per-sample inputs come through the document's names from the
// shader's own current sample.
TEST(BasicShader, BindDocumentLinksHiddenInputsByName) {
    Torvelle document;
    Tc_BasicShader shader;
    SampleRecord& current = shader.CurrentSample();
    // These values differ from one another, so a hidden input bound to the wrong name would read a
    // visibly wrong number: 0.125 for the sample size against 3 for the frame.
    current.sampleSize = 0.125f;
    current.incident = Vec3{0, 0.6f, 0.8f};
    current.frame = 3.0f;
    EXPECT_EQ(shader.BindDocument(&document), 0);
    EXPECT_EQ(shader.sampleSize.GetFloat(), 0.125f) << "Sample_Size, not Current_Frame";
    EXPECT_EQ(shader.worldPoint.GetLinkServer(), &document);
    EXPECT_EQ(shader.cameraPoint.GetLinkServer(), &document);
    EXPECT_EQ(shader.worldPoint.GetPoint(), document.WorldPoint());
    EXPECT_EQ(shader.cameraPoint.GetPoint(), document.CameraPoint());
    EXPECT_EQ(shader.incidentVector.GetVector(), (Vec3{0, 0.6f, 0.8f}));
    EXPECT_EQ(shader.backgroundA.GetColor(), (ColorRGB{50, 50, 50}));
    EXPECT_EQ(shader.backgroundB.GetColor(), (ColorRGB{100, 100, 100}));
    // Changed after binding: the input must follow the link to the current sample at each read,
    // not keep a value taken when it was bound.
    current.sampleSize = 0.5f;
    EXPECT_EQ(shader.sampleSize.GetFloat(), 0.5f) << "read live";

    // A producer that lacks one of the names.

    StandInDocument partial;
    partial.leftOut = "Camera_Point";
    Tc_BasicShader other;
    // One missing name makes the whole call return 1, but it neither stops the remaining bindings
    // nor undoes those already made. A caller that gets 1 may therefore hold a partly bound
    // shader.
    EXPECT_EQ(other.BindDocument(&partial), 1);
    EXPECT_FALSE(other.cameraPoint.IsLinked());
    EXPECT_TRUE(other.backgroundB.IsLinked()) << "the names found are still bound";
    EXPECT_EQ(other.BindDocument(nullptr), 1);
}

TEST(BasicShader, CloneCopiesValuesAndCarriesLinksToCopies) {
    Tc_BasicShader shader;
    // Sets one plain value, one percent holder and one bump holder, as each kind of storage is
    // copied differently from a link.
    shader.light2Rise = 0.5f;
    shader.glossiness.SetPercent(0.9f);
    shader.refraction.SetFloat(2.0f);
    shader.SetLayoutColumn(0);
    shader.SetLayoutRow(0);
    PlainTexture producer(KVE_COLOR, kSourceTexture);
    ASSERT_EQ(shader.surfaceColor.Link(&producer, 0, shader.LinkContext()), 0);

    NodeMap map;
    // The arguments after the map are the type of the target tree, the conversion flag and the
    // shallow flag. The map records old and new objects in pairs, which is how the copied shader
    // finds the copy of its producer.
    EXPECT_EQ(shader.Clone(&map, KVE_COLOR, 0, 0), 0);
    const auto& pairs = map.Pairs(NodeMap::kSameKind);
    ASSERT_EQ(pairs.size(), 2u) << "the producer first, then the shader";
    EXPECT_EQ(pairs[0].oldObject, &producer);
    EXPECT_EQ(pairs[1].oldObject, &shader);
    // The map's copies are taken over here. The producer's copy is declared first, so on an early
    // exit it is also destroyed last, after the shader copy that links to it.
    std::unique_ptr<HookupServer> producerCopy(pairs[0].newObject);
    std::unique_ptr<HookupServer> owned(pairs[1].newObject);
    auto* copy = dynamic_cast<Tc_BasicShader*>(owned.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->light2Rise, 0.5f);
    // Light 2 keeps its default rotate of 0.15; only its rise was changed, directly and without
    // telling the shader.
    EXPECT_EQ(copy->Light2Direction(), Tc_BasicShader::LightDirection(0.5f, 0.15f))
        << "recomputed after the copy";
    EXPECT_FLOAT_EQ(copy->glossiness.GetPercent(), 0.9f);
    EXPECT_EQ(copy->refraction.GetFloat(), 2.0f);
    EXPECT_EQ(copy->LayoutColumn(), 0);
    EXPECT_EQ(copy->surfaceColor.GetLinkServer(), producerCopy.get());
    owned.reset();  // the copy unlinks before its producer goes

    // Into a percent tree nothing of the shader is made; its producers are.
    NodeMap converted;
    EXPECT_EQ(shader.Clone(&converted, KVE_PERCENT, 1, 0), 0);
    ASSERT_EQ(converted.Pairs(NodeMap::kConverted).size(), 1u);
    // The test owns this copy of the producer, which is filed under kConverted because the
    // conversion flag was set.
    delete converted.Pairs(NodeMap::kConverted)[0].newObject;
    EXPECT_TRUE(converted.Pairs(NodeMap::kSameKind).empty());

    // Shallow: the link has no copy to go to.
    NodeMap shallow;
    // With the shallow flag set the producer is not cloned, so the map holds the shader alone and
    // its copy comes out unlinked instead of pointing at the original producer.
    EXPECT_EQ(shader.Clone(&shallow, KVE_COLOR, 0, 1), 0);
    ASSERT_EQ(shallow.Pairs(NodeMap::kSameKind).size(), 1u);
    std::unique_ptr<HookupServer> alone(shallow.Pairs(NodeMap::kSameKind)[0].newObject);
    EXPECT_FALSE(dynamic_cast<Tc_BasicShader*>(alone.get())->surfaceColor.IsLinked());
}

// Light directions are reused, not recomputed, while their values are
// unchanged: whatever path a shader took, its directions must be those of
// its current values once it has been updated or copied.
TEST(BasicShader, LightDirectionsMatchTheirValuesAfterUpdatesAndCopies) {
    // Compares the bits, without a tolerance, so a direction that is merely close to the
    // recomputed one fails.
    auto same = [](const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    struct Case {
        const char* what;
        void (*prepare)(Tc_BasicShader&);
    };
    const Case cases[] = {
        {"defaults", [](Tc_BasicShader&) {}},
        {"changed and updated",
         [](Tc_BasicShader& s) {
             s.light1Rise = 0.25f;
             s.light2Rotate = 0.5f;
             s.UpdateLightDirections();
         }},
        {"changed without an update",
         [](Tc_BasicShader& s) {
             s.light1Rotate = 0.1f;
             s.light2Rise = 0.9f;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tc_BasicShader source;
        c.prepare(source);
        NodeMap map;
        ASSERT_EQ(source.Clone(&map, KVE_NONE, 0, 1), 0);
        std::unique_ptr<HookupServer> owned(map.Pairs(NodeMap::kSameKind)[0].newObject);
        auto* copy = dynamic_cast<Tc_BasicShader*>(owned.get());
        ASSERT_NE(copy, nullptr);
        // Runs after the clone on purpose. In the last case the copy is made from a source whose
        // directions are out of date, so it must have worked out its own; updating the source
        // first would hide that.
        source.UpdateLightDirections();
        // The copy has the same control values as the source, so both are held to directions
        // computed afresh from the source's values.
        for (const Tc_BasicShader* shader : {copy, &source}) {
            EXPECT_TRUE(
                same(shader->Light1Direction(),
                     Tc_BasicShader::LightDirection(source.light1Rise, source.light1Rotate)));
            EXPECT_TRUE(
                same(shader->Light2Direction(),
                     Tc_BasicShader::LightDirection(source.light2Rise, source.light2Rotate)));
        }
    }
}

// The new producer is the first argument and the old one the second. Inputs fed by other producers
// stay as they are, and a moved input keeps its link id.
TEST(BasicShader, RedirectLinksMovesOnlyTheOldProducersInputs) {
    Tc_BasicShader shader;
    PlainTexture oldProducer;
    PlainTexture newProducer;
    PlainTexture kept;
    ASSERT_EQ(shader.surfaceColor.Link(&oldProducer, 0, shader.LinkContext()), 0);
    ASSERT_EQ(shader.alpha.Link(&oldProducer, 1, shader.LinkContext()), 0);
    ASSERT_EQ(shader.environment.Link(&kept, 0, shader.LinkContext()), 0);
    EXPECT_EQ(shader.RedirectLinks(&newProducer, &oldProducer), 0);
    EXPECT_EQ(shader.surfaceColor.GetLinkServer(), &newProducer);
    EXPECT_EQ(shader.alpha.GetLinkServer(), &newProducer);
    EXPECT_EQ(shader.alpha.GetLinkId(), 1);
    EXPECT_EQ(shader.environment.GetLinkServer(), &kept);

    // A producer without the bump interface refuses: that input goes back,
    // after the environment (earlier in the list) has moved.
    TestProducer refusing;
    ASSERT_EQ(shader.refraction.Link(&kept, 2, shader.LinkContext()), 0);
    // The result 1 reports that at least one input could not be moved. Earlier moves are not
    // rolled back, so afterwards the two inputs have different producers.
    EXPECT_EQ(shader.RedirectLinks(&refusing, &kept), 1);
    EXPECT_EQ(shader.environment.GetLinkServer(), &refusing);
    EXPECT_EQ(shader.refraction.GetLinkServer(), &kept);
    EXPECT_EQ(shader.refraction.GetLinkId(), 2);
}

}  // namespace

namespace {

// The reader and writer cast a row's storage to the type its kind names:
// every linkable row's holder must be of its kind's holder kind, every plain
// row must have a value and no holder, and no two rows may share storage.
TEST(BasicShader, EverySchemaRowHasStorageOfItsKind) {
    Tc_BasicShader shader;
    ASSERT_EQ(shader.Schema(), &kShaderSchema);
    ASSERT_EQ(kShaderSchema.controls.size(), 26u);
    // Collects the storage address of each row, whether holder or plain value, for the duplicate
    // check after the loop.
    std::vector<const void*> seen;
    for (int32_t i = 0; i < kShaderControlCount; ++i) {
        const ControlSpec& row = kShaderControls[i];
        SCOPED_TRACE(row.name);
        const ValueKindRow* kind = FindValueKind(row.kind);
        ASSERT_NE(kind, nullptr);
        DataFlow* holder = shader.Holder(i);
        void* plain = shader.PlainValue(i);
        if (row.linkable) {
            ASSERT_NE(holder, nullptr);
            // Holder and PlainValue exclude each other: exactly one of them is non-null for a row,
            // decided by its linkable flag.
            EXPECT_EQ(plain, nullptr);
            ASSERT_TRUE(kind->hasHolder);
            EXPECT_EQ(holder->Kind(), kind->holder);
            seen.push_back(holder);
        } else {
            EXPECT_EQ(holder, nullptr);
            // A plain value is a bare pointer that carries no kind, so only its presence can be
            // checked here.
            ASSERT_NE(plain, nullptr);
            seen.push_back(plain);
        }
        // Looking a row up by name must lead back to its own index. Two rows with the same name
        // would fail, since one lookup can't return both.
        EXPECT_EQ(kShaderSchema.FindControl(row.name), i);
    }
    std::sort(seen.begin(), seen.end());
    // Sorting puts equal addresses side by side, so finding no equal neighbours means that no two
    // rows share storage.
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    // Indices just before and just past the table must give null.
    EXPECT_EQ(shader.Holder(-1), nullptr);
    EXPECT_EQ(shader.Holder(kShaderControlCount), nullptr);
    EXPECT_EQ(shader.PlainValue(kShaderLightCount), nullptr);
}

}  // namespace
