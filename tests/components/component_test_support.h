#pragma once

// A fresh process-wide registry per test, loaded from one case directory of
// the test component libraries, and the messages the engine sends meanwhile.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "components/component_registry.h"
#include "engine/kve_interface.h"
#include "model/zeph_node.h"
#include "tests/engine/message_capture.h"

inline std::string CaseDirectory(const std::string& name) {
    return std::string(QUINTREL_TEST_COMPONENTS_DIR) + "/" + name;
}

// The path under which the registry knows a library of a case directory.
inline std::string LibraryPath(const std::string& directory, const std::string& file) {
    return CaseDirectory(directory) + "\\" + file;
}

// "Class |Component" for every catalogue entry, in catalogue order.
inline std::vector<std::string> CatalogueText(const ComponentRegistry& registry) {
    std::vector<std::string> text;
    for (const ComponentClass& entry : registry.Classes()) {
        if (entry.components.empty()) {
            text.push_back(entry.name + "|");
        }
        for (const ComponentEntry& component : entry.components) {
            text.push_back(entry.name + "|" + component.name);
        }
    }
    return text;
}

// The probe library marks each initialize "I" and each cleanup "C".
inline std::string ProbeTrace() {
    const char* trace = std::getenv("QUINTREL_PROBE_TRACE");
    return trace != nullptr ? trace : "";
}

class RegistryTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(KVE_Initialize(), 1);
        ComponentRegistry::DestroyShared();
        registry_ = ComponentRegistry::Shared();
        ASSERT_NE(registry_, nullptr);
        unsetenv("QUINTREL_PROBE_TRACE");
        capture_.Clear();
    }
    void TearDown() override { ComponentRegistry::DestroyShared(); }

    // Loads one case directory and builds the catalogue; the load messages
    // are returned, the catalogue messages stay in the capture.
    std::vector<CapturedMessage> LoadCase(const std::string& name) {
        EXPECT_TRUE(registry_->LoadLibrariesFromDirectory(CaseDirectory(name).c_str()));
        std::vector<CapturedMessage> loaded = capture_.Take();
        registry_->RebuildCatalogue();
        return loaded;
    }

    ComponentLibrary* Library(const std::string& directory, const std::string& file) {
        return registry_->FindLibrary(LibraryPath(directory, file));
    }

    std::unique_ptr<ZephNode> Create(const char* className, const char* componentName, int32_t kind,
                                     int32_t* status = nullptr) {
        std::unique_ptr<ZephNode> node;
        const int32_t result = registry_->CreateNodeByName(className, componentName, kind, 1, node);
        if (status != nullptr) {
            *status = result;
        }
        return node;
    }

    ComponentRegistry* registry_ = nullptr;
    MessageCapture capture_;
};
