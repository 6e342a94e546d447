/*
 * Keeps one process-wide registry behind an atomic pointer, and searches a directory for
 * libraries, logging each one found as a failed add. Creation takes no lock: threads may each
 * build a registry, but only one is published.
 */
#include "engine/component_registry_seam.h"

#include <atomic>
#include <new>
#include <string>

#include "engine/kve_log.h"
#include "platform/directory_search.h"
#include "platform/windows_path.h"

namespace {

std::atomic<MinimalComponentRegistry*> g_registry{nullptr};

}  // namespace

MinimalComponentRegistry* MinimalComponentRegistry::EnsureShared() {
    MinimalComponentRegistry* registry = g_registry.load();
    if (registry != nullptr) {
        return registry;
    }
    auto* created = new (std::nothrow) MinimalComponentRegistry;
    if (created == nullptr) {
        return nullptr;
    }
    // On failure the exchange writes the published pointer into registry, so the losing thread
    // returns the winner's object.
    if (!g_registry.compare_exchange_strong(registry, created)) {
        delete created;  // another thread was first
        return registry;
    }
    return created;
}

// The pointer is cleared before the delete, so a repeated call deletes null. Pointers handed out
// earlier dangle afterwards.
void MinimalComponentRegistry::DestroyShared() {
    delete g_registry.exchange(nullptr);
}

bool MinimalComponentRegistry::LoadLibrariesFromDirectory(const char* directory) {
    if (LibrariesInUse() || directory == nullptr || directory[0] == '\0') {
        return false;
    }
    // Only a backslash counts as the closing separator.
    std::string path = directory;
    // back() needs the non-empty text checked above. "C:\kit" becomes "C:\kit\", so a file name
    // can be appended directly in the message.
    if (path.back() != '\\') {
        path += '\\';
    }
    const auto names = platform::FindFiles(platform::ToHostPath(path), "*.dll");
    for (const std::string& name : names) {
        const std::string message = "ADD FAILED - " + path + name;
        KVE_ReportDirect(nullptr, 3, "KVE Component Library", message.c_str());
    }
    // The answer says whether the directory held libraries, whatever became
    // of the single adds.
    return !names.empty();
}
