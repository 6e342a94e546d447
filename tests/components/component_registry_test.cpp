/*
 * Drives the component registry through whole load, catalogue and node-creation cycles against
 * small purpose-built libraries, and compares the exact messages, catalogue text and use counts
 * that result. Most tests call LoadCase, which takes the load reports out of the capture and then
 * builds the catalogue, so the build messages wait for the next Take(). Create then asks for a
 * node by name, and the node's lifetime drives the library's loading and unloading. The registry
 * is one process-wide object: DestroyShared invalidates the old pointer, so registry_ has to be
 * fetched again before further use.
 */
#include "components/component_registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "components/component_library.h"
#include "components/dynamic_texture.h"
#include "components/t_missing.h"
#include "model/node_map.h"
#include "shader/basic_shader.h"
#include "tests/components/component_test_support.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Set when the compiler reports the sanitizer through __has_feature. Should it also define the
// macro tested below, the second definition is identical and therefore legal.
#define QUINTREL_TEST_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUINTREL_TEST_LSAN 1
#endif
#ifdef QUINTREL_TEST_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Expected form of a load report: severity 3, with the library sender. The catalogue build and
// placeholder creation use another sender, see Logged.
CapturedMessage Note(const std::string& text) {
    return {nullptr, 3, "KVE Component Library", text};
}

// Expected form of a message from the catalogue build (severity 1) or from the making of a
// placeholder (severity 2).
CapturedMessage Logged(int32_t severity, const std::string& text) {
    return {nullptr, severity, "Component", text};
}

// Node is a working T_DynamicTexture and Placeholder a T_Missing, both with status 0; Nothing is a
// null node with status 1. A placeholder thus counts as success.
enum class Made { Node, Placeholder, Nothing };

struct BrokenCase {
    const char* directory;
    // Whether the load reports "ADDED"; a library can be added and still contribute nothing to the
    // catalogue.
    bool added;
    // What the catalogue build logs; "@" stands for the library's path.
    std::vector<std::string> buildMessages;
    std::vector<std::string> catalogue;  // after the built-in shader
    Made plain;                          // what "Broken" / "Plain" as a colour node gives
};

// Replaces only the first "@"; text without one comes back unchanged. "Invalid class count -1 - @"
// becomes the same text ending in the library's path.
std::string WithPath(std::string text, const std::string& path) {
    const size_t at = text.find('@');
    return at == std::string::npos ? text : text.replace(at, 1, path);
}

// Every way a library can misbehave that the engine can see: the add, the
// catalogue build and the node creation each stop it, with the catalogue
// holding only what was sound.
TEST_F(RegistryTest, MisbehavingLibrariesAreRefusedWhereTheEngineCanSeeIt) {
    // The rows follow the three stages. A missing export among the first seven fails the add. A
    // failing initialize or bad counts and names pass the add but cut the catalogue short. A
    // missing create or evaluate, or a null instance, shows only when a node is requested, so
    // those entries are catalogued and yield Nothing.
    const std::vector<BrokenCase> cases = {
        {"no_Initialize", false, {}, {}, Made::Placeholder},
        {"no_Cleanup", false, {}, {}, Made::Placeholder},
        {"no_NumClasses", false, {}, {}, Made::Placeholder},
        {"no_GetClassName", false, {}, {}, Made::Placeholder},
        {"no_NumComponents", false, {}, {}, Made::Placeholder},
        {"no_GetComponentName", false, {}, {}, Made::Placeholder},
        {"no_SupportsType", false, {}, {}, Made::Placeholder},
        {"init_fails", true, {}, {}, Made::Placeholder},
        {"no_create", true, {}, {"Broken |Plain", "Broken |Own"}, Made::Nothing},
        {"no_evaluate", true, {}, {"Broken |Plain", "Broken |Own"}, Made::Nothing},
        {"null_instance", true, {}, {"Broken |Plain", "Broken |Own"}, Made::Nothing},
        {"negative_classes", true, {"Invalid class count -1 - @"}, {}, Made::Placeholder},
        {"huge_classes", true, {"Invalid class count 2000000000 - @"}, {}, Made::Placeholder},
        // The class is known but empty, so a file naming it still gets a
        // placeholder (in a further class of that name).
        {"negative_components",
         true,
         {"Invalid component count -3 in Broken - @"},
         {"Broken |"},
         Made::Placeholder},
        {"huge_components",
         true,
         {"Invalid component count 2000000000 in Broken - @"},
         {"Broken |"},
         Made::Placeholder},
        {"null_class_name",
         true,
         {"Invalid class name (null or too long) for class 0 - @"},
         {},
         Made::Placeholder},
        {"long_class_name",
         true,
         {"Invalid class name (null or too long) for class 0 - @"},
         {},
         Made::Placeholder},
        {"null_component_name",
         true,
         {"Invalid component name (null or too long) for component 1 of Broken - @"},
         {"Broken |Plain"},
         Made::Node},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.directory);
        // Each case needs an empty registry, otherwise libraries and "Broken" entries of the
        // previous case would still be found.
        ComponentRegistry::DestroyShared();
        registry_ = ComponentRegistry::Shared();
        const std::string file = std::string("test_") + c.directory + ".dll";
        const std::string path = LibraryPath(c.directory, file);

        // LoadCase also builds the catalogue, so this call has to precede the check of the build
        // messages below.
        EXPECT_EQ(
            LoadCase(c.directory),
            std::vector<CapturedMessage>{Note((c.added ? "ADDED - " : "ADD FAILED - ") + path)});
        std::vector<CapturedMessage> built;
        for (const std::string& text : c.buildMessages) {
            built.push_back(Logged(1, WithPath(text, path)));
        }
        EXPECT_EQ(capture_.Take(), built);
        std::vector<std::string> catalogue = {"Shader |Torvelle_Shader"};
        catalogue.insert(catalogue.end(), c.catalogue.begin(), c.catalogue.end());
        EXPECT_EQ(CatalogueText(*registry_), catalogue);

        int32_t status = -1;
        std::unique_ptr<ZephNode> node = Create("Broken", "Plain", KVE_COLOR, &status);
        // Only the placeholder case takes messages here. One logged in the other two cases would
        // stay in the capture and show up in the next case's load report.
        switch (c.plain) {
            case Made::Node:
                EXPECT_EQ(status, 0);
                EXPECT_NE(dynamic_cast<T_DynamicTexture*>(node.get()), nullptr);
                break;
            case Made::Placeholder:
                EXPECT_EQ(status, 0);
                EXPECT_NE(dynamic_cast<T_Missing*>(node.get()), nullptr);
                // The two blanks before the dash are intended: class names are stored with a
                // trailing blank, and the message adds its own.
                EXPECT_EQ(capture_.Take(), std::vector<CapturedMessage>{
                                               Logged(2, "Missing: Broken  - Plain (color)")});
                break;
            case Made::Nothing:
                EXPECT_EQ(status, 1);
                EXPECT_EQ(node, nullptr);
                break;
        }
        // A live node holds a use of its library, so it has to go before the counts are checked.
        node.reset();
        // Whatever happened, no use of the library is left behind.
        if (ComponentLibrary* library = registry_->FindLibrary(path)) {
            EXPECT_EQ(library->UseCount(), 0);
            EXPECT_FALSE(library->IsLoaded());
        }
        EXPECT_FALSE(registry_->LibrariesInUse());
    }
}

TEST_F(RegistryTest, AFileThatIsNoSharedLibraryIsNotAdded) {
    const std::filesystem::path directory =
        std::filesystem::path(testing::TempDir()) / "quintrel_not_a_library";
    std::filesystem::create_directories(directory);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load looks at it.
    std::ofstream(directory / "text.dll") << "not a library\n";

    // The result is true although nothing is added: it tells that the directory held a candidate,
    // not that one was accepted.
    EXPECT_TRUE(registry_->LoadLibrariesFromDirectory(directory.c_str()));
    EXPECT_EQ(capture_.Take(), std::vector<CapturedMessage>{
                                   Note("ADD FAILED - " + directory.string() + "\\text.dll")});
    EXPECT_TRUE(registry_->Libraries().empty());
    std::filesystem::remove_all(directory);
}

// Two libraries offering one class share it; the first registration of a
// component name wins.
TEST_F(RegistryTest, LibrariesShareAClassAndTheFirstComponentOfANameWins) {
    LoadCase("same_names");
    EXPECT_EQ(CatalogueText(*registry_),
              (std::vector<std::string>{"Shader |Torvelle_Shader", "Noise |Plain", "Noise |Only_A",
                                        "Noise |Only_B"}));
    // Class 0 is the built-in shader, so the first class from a library has index 1.
    const auto& noise = registry_->Classes()[1].components;
    EXPECT_EQ(noise[0].library, LibraryPath("same_names", "test_same_a.dll"));
    EXPECT_EQ(noise[2].library, LibraryPath("same_names", "test_same_b.dll"));
    // The registry's index and the library's own differ: Only_B is component 2 of the shared class
    // but number 1 within its library. Calls into the library need the latter.
    EXPECT_EQ(noise[2].pluginComponentIndex, 1);
}

TEST_F(RegistryTest, BlanksInClassNamesAreStoredAsUnderscores) {
    LoadCase("blank_class");
    // The underscore replaces the inner blank only; the trailing blank belongs to the stored form
    // of every class name and stays.
    EXPECT_EQ(registry_->ClassName(1), "My_Noise ");
    EXPECT_NE(dynamic_cast<T_DynamicTexture*>(Create("My_Noise", "Plain", KVE_COLOR).get()),
              nullptr);
    capture_.Clear();
    // A requested name is not converted the way a library's name is, so the spelling with a blank
    // finds no entry and gets a placeholder.
    EXPECT_NE(dynamic_cast<T_Missing*>(Create("My Noise", "Plain", KVE_COLOR).get()), nullptr);
}

// The interface version a library declares is read before its exports: one
// built for a newer engine (which also lacks an export) is refused for its
// version, with both numbers; one built for this engine or an older one is
// added as one without the declaration is.
TEST_F(RegistryTest, LibrariesBuiltForAnInterfaceThisEngineDoesNotServeAreRefusedFirst) {
    const std::string newer = std::to_string(QM_INTERFACE_VERSION + 1);
    const std::string current = std::to_string(QM_INTERFACE_VERSION);
    struct Case {
        const char* directory;
        std::string addReport;  // after "path"
        // Zero covers two situations: a library that declares version 0, which is refused, and one
        // that declares nothing ("working"), which is added. The number alone does not decide.
        int32_t builtFor;
        bool catalogued;
    };
    const std::vector<Case> cases = {
        {"interface_newer",
         ": built for component interface version " + newer + ", this engine serves version " +
             current,
         QM_INTERFACE_VERSION + 1, false},
        {"interface_zero",
         ": built for component interface version 0, this engine serves version " + current, 0,
         false},
        {"interface_current", "", QM_INTERFACE_VERSION, true},
        {"interface_two", "", 2, true},
        {"interface_first", "", 1, true},
        {"working", "", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory);
        ComponentRegistry::DestroyShared();
        registry_ = ComponentRegistry::Shared();
        // The std::string on the right makes this a comparison of contents; two const char
        // pointers would be compared by address.
        const std::string file = c.directory == std::string("working")
                                     ? "test_probe.dll"
                                     : std::string("test_") + c.directory + ".dll";
        const std::string path = LibraryPath(c.directory, file);
        // A separate object outside the registry, so the declared version can be read even for a
        // library the registry refuses. Check() has to run before the version is asked for.
        ComponentLibrary library(path);
        library.Check();
        EXPECT_EQ(library.BuiltForInterface(), c.builtFor);

        const std::string verdict = c.catalogued ? "ADDED - " : "ADD FAILED - ";
        EXPECT_EQ(LoadCase(c.directory),
                  std::vector<CapturedMessage>{Note(verdict + path + c.addReport)});
        // The built-in shader always fills one line, so only a second one shows that the library
        // contributed.
        EXPECT_EQ(CatalogueText(*registry_).size() > 1, c.catalogued);
        EXPECT_EQ(registry_->FindLibrary(path) != nullptr, c.catalogued);
    }
}

TEST_F(RegistryTest, AddingTheSameLibraryTwiceFails) {
    LoadCase("working");
    const std::string path = LibraryPath("working", "test_probe.dll");
    // No node is alive, so the load itself is permitted and returns true; only the duplicate
    // library is turned down.
    EXPECT_TRUE(registry_->LoadLibrariesFromDirectory(CaseDirectory("working").c_str()));
    EXPECT_EQ(capture_.Take(), std::vector<CapturedMessage>{Note("ADD FAILED - " + path)});
    EXPECT_EQ(registry_->Libraries().size(), 1u);
}

TEST_F(RegistryTest, LoadingNeedsADirectoryWithLibraries) {
    const std::filesystem::path empty =
        std::filesystem::path(testing::TempDir()) / "quintrel_no_libraries";
    std::filesystem::create_directories(empty);
    // An empty directory, an empty path and a null path all return false, and none of them sends a
    // message.
    EXPECT_FALSE(registry_->LoadLibrariesFromDirectory(empty.c_str()));
    EXPECT_FALSE(registry_->LoadLibrariesFromDirectory(""));
    EXPECT_FALSE(registry_->LoadLibrariesFromDirectory(nullptr));
    EXPECT_TRUE(capture_.Take().empty());
    std::filesystem::remove_all(empty);
}

// A library is loaded exactly while a node uses it: the catalogue build is
// one period of use, each stretch with live nodes another.
TEST_F(RegistryTest, LibraryUseFollowsTheNodesMadeFromIt) {
    LoadCase("working");
    EXPECT_EQ(CatalogueText(*registry_),
              (std::vector<std::string>{"Shader |Torvelle_Shader", "Test_Probe |Constant",
                                        "Test_Probe |Everything", "Test_Probe |Generator",
                                        "Test_Probe |Trigger", "Test_Probe |Attach_Errors"}));
    ComponentLibrary* library = Library("working", "test_probe.dll");
    ASSERT_NE(library, nullptr);
    // The catalogue build alone initialized and cleaned up the library once. SetUp unsets the
    // trace variable, so the count starts from nothing.
    EXPECT_EQ(ProbeTrace(), "IC");
    EXPECT_FALSE(library->IsLoaded());

    std::unique_ptr<ZephNode> first = Create("Test_Probe", "Constant", KVE_COLOR);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ClassIndex(), 1);
    EXPECT_EQ(first->ComponentIndex(), 0);
    std::unique_ptr<ZephNode> second = Create("Test_Probe", "Everything", KVE_PERCENT);
    EXPECT_EQ(library->UseCount(), 2);
    // Two nodes are alive but only one further "I" was added: the second node raises the use count
    // without initializing again.
    EXPECT_EQ(ProbeTrace(), "ICI");
    EXPECT_TRUE(registry_->LibrariesInUse());
    EXPECT_EQ(KVE_ComponentsLoaded(), 1);

    // While nodes live, indexes must not move: no rebuild, no load.
    capture_.Clear();
    // The placeholder is destroyed at once, but its class entry stays as index 2, which the next
    // lines use to see whether a rebuild took place.
    EXPECT_NE(dynamic_cast<T_Missing*>(Create("Gone", "Away", KVE_BUMP).get()), nullptr);
    registry_->RebuildCatalogue();
    EXPECT_EQ(registry_->ClassName(2), "Gone ");
    // This directory does hold a library, so the false result comes from the live nodes and not
    // from an empty search.
    EXPECT_FALSE(registry_->LoadLibrariesFromDirectory(CaseDirectory("working").c_str()));

    NodeMap map;
    ASSERT_EQ(first->Clone(&map, KVE_COLOR, 0, 0), 0);
    // The map finds the copy under its original; the unique_ptr takes ownership, so resetting it
    // later releases the copy's use.
    std::unique_ptr<ZephNode> copy(
        dynamic_cast<ZephNode*>(map.Peek(NodeMap::kSameKind, first.get())));
    ASSERT_NE(copy, nullptr);
    // A clone takes a use of its own, which keeps the library loaded after both originals are
    // gone.
    EXPECT_EQ(library->UseCount(), 3);

    first.reset();
    second.reset();
    EXPECT_EQ(library->UseCount(), 1);
    copy.reset();
    EXPECT_EQ(library->UseCount(), 0);
    EXPECT_FALSE(library->IsLoaded());
    // Cleanup ran when the last of the three nodes went, not when the first one did.
    EXPECT_EQ(ProbeTrace(), "ICIC");
    EXPECT_EQ(KVE_ComponentsLoaded(), 0);

    // A refused node takes its use and gives it back.
    EXPECT_EQ(Create("Test_Probe", "Constant", KVE_BUMP), nullptr);
    EXPECT_EQ(ProbeTrace(), "ICICIC");
    EXPECT_FALSE(library->IsLoaded());

    // Now a rebuild drops the placeholder entries.
    registry_->RebuildCatalogue();
    // The built-in shader and Test_Probe remain; "Gone " is dropped because no library offers it.
    EXPECT_EQ(registry_->Classes().size(), 2u);
}

TEST_F(RegistryTest, UnknownComponentsGetPlaceholderEntriesOnce) {
    int32_t status = -1;
    // No library was loaded in this test, so every name but the built-in shader's is unknown.
    std::unique_ptr<ZephNode> node = Create("Noise", "Perlin", KVE_COLOR, &status);
    EXPECT_EQ(status, 0);
    auto* missing = dynamic_cast<T_Missing*>(node.get());
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->ClassIndex(), 1);
    EXPECT_EQ(missing->ComponentIndex(), 0);
    EXPECT_EQ(capture_.Take(),
              std::vector<CapturedMessage>{Logged(2, "Missing: Noise  - Perlin (color)")});
    ASSERT_EQ(registry_->Classes().size(), 2u);
    const ComponentEntry& entry = registry_->Classes()[1].components[0];
    // A fixed word takes the place of a library path, and the plug-in indexes below repeat the
    // entry's own position in the catalogue.
    EXPECT_EQ(entry.library, "Missing");
    EXPECT_EQ(entry.pluginClassIndex, 1);
    EXPECT_EQ(entry.pluginComponentIndex, 0);

    // Found again: another placeholder, no new entries.
    node = Create("Noise", "Perlin", KVE_BUMP);
    EXPECT_NE(dynamic_cast<T_Missing*>(node.get()), nullptr);
    EXPECT_EQ(capture_.Take(),
              std::vector<CapturedMessage>{Logged(2, "Missing: Noise  - Perlin (bump)")});
    node = Create("Noise", "Worley", KVE_PERCENT);
    // The new component joins the existing "Noise" class behind Perlin, so it gets index 1 and no
    // second class appears.
    EXPECT_EQ(node->ComponentIndex(), 1);
    EXPECT_EQ(
        CatalogueText(*registry_),
        (std::vector<std::string>{"Shader |Torvelle_Shader", "Noise |Perlin", "Noise |Worley"}));
}

TEST_F(RegistryTest, TheBuiltInShaderIsAlwaysAColourShader) {
    // A bump node is requested, yet the shader comes back without a placeholder and without a
    // message.
    std::unique_ptr<ZephNode> shader = Create("Shader", "Torvelle_Shader", KVE_BUMP);
    ASSERT_NE(dynamic_cast<Tc_BasicShader*>(shader.get()), nullptr);
    EXPECT_EQ(shader->ClassIndex(), 0);
    EXPECT_EQ(shader->ComponentIndex(), 0);
    EXPECT_TRUE(capture_.Take().empty());
}

TEST_F(RegistryTest, BadIndexesAndKindZeroMakeNoNode) {
    struct Request {
        int32_t classIndex, componentIndex, kind;
    };
    // The fresh registry holds just class 0 with component 0. The requests are kind zero on that
    // valid entry, a negative class, a negative component, and class and component one past the
    // end.
    for (const Request& r : {Request{0, 0, 0}, Request{-1, 0, 1}, Request{0, -1, 1},
                             Request{1, 0, 1}, Request{0, 1, 1}}) {
        SCOPED_TRACE(testing::Message()
                     << r.classIndex << ", " << r.componentIndex << ", " << r.kind);
        std::unique_ptr<ZephNode> node;
        EXPECT_EQ(registry_->CreateNodeByIndex(r.classIndex, r.componentIndex, r.kind, 1, node), 1);
        EXPECT_EQ(node, nullptr);
    }
    // Names outside the catalogue give an empty optional, so a caller can tell them from an empty
    // name.
    EXPECT_EQ(registry_->ClassName(5), std::nullopt);
    EXPECT_EQ(registry_->ComponentName(0, 1), std::nullopt);
    EXPECT_EQ(registry_->ComponentName(0, 0), "Torvelle_Shader");
}

// At process end a node may outlive the registry; it must then leave the
// unloaded library alone.
TEST_F(RegistryTest, ANodeOutlivingTheRegistryDoesNotCallIntoTheLibrary) {
    LoadCase("working");
    // The plug-in's instance cannot be deleted once its library is gone: that
    // leak is the price of not calling into unloaded code.
#ifdef QUINTREL_TEST_LSAN
    __lsan_disable();
#endif
    // The only allocation meant to escape leak checking; the pair of calls around it is kept this
    // tight so other leaks in the test are still reported.
    std::unique_ptr<ZephNode> node = Create("Test_Probe", "Constant", KVE_COLOR);
#ifdef QUINTREL_TEST_LSAN
    __lsan_enable();
#endif
    ASSERT_NE(node, nullptr);
    // TearDown destroys the registry once more, so this call has to be repeatable with none left.
    ComponentRegistry::DestroyShared();
    EXPECT_EQ(ProbeTrace(), "ICI");  // unloaded without its cleanup
    // The node is deleted with its library already unloaded; a call into it here would run code
    // that is no longer mapped.
    node.reset();
}

}  // namespace
