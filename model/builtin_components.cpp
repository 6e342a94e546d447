#include "model/builtin_components.h"

#include <atomic>

namespace {

// Written at set-up, read when documents are read or nodes created.
std::atomic<BuiltinComponentFactory> g_factory{nullptr};

}  // namespace

void SetBuiltinComponentFactory(BuiltinComponentFactory factory) {
    g_factory.store(factory);
}

int32_t MakeBuiltinComponent(const char* componentName, const char* kindWord, HookupServer** node) {
    if (node != nullptr) {
        *node = nullptr;
    }
    const BuiltinComponentFactory factory = g_factory.load();
    if (factory == nullptr || node == nullptr) {
        return 1;
    }
    return factory(componentName, kindWord, node);
}
