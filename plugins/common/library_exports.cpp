// The twelve exports of a quintrel component library and the interface
// version it was built for, served from the
// library's class table. No exception leaves an export.

#include <quintrel/component.h>

#include "common/component.h"
#include "common/host.h"

using qplug::Component;

namespace {

// Turns the host's C calls into calls on C++ components: a class index and a component index pick
// an entry in the library's table, the entry's create function makes the instance, and later calls
// cast that handle back to Component. FindEntry does the bounds check for lookups that need a
// component, giving null for an index outside the table. An instance lives from
// QMComp_CreateComponent until QMComp_DeleteComponent.
const qplug::ComponentEntry* FindEntry(int32_t classIndex, int32_t componentIndex) {
    const qplug::LibraryEntry& library = qplug::ThisLibrary();
    if (classIndex < 0 || classIndex >= library.count) {
        return nullptr;
    }
    const qplug::ClassEntry& c = library.classes[classIndex];
    // The component index counts within its class, so the class must be checked first: with a
    // count of 3, indices 0 to 2 pass and 3 gives null.
    if (componentIndex < 0 || componentIndex >= c.count) {
        return nullptr;
    }
    return &c.components[componentIndex];
}

}  // namespace

const int32_t QMComp_InterfaceVersion = QM_INTERFACE_VERSION;

QMBool QMComp_Initialize(CallbackLookup lookup) {
    return qplug::FetchHost(lookup) ? 1 : 0;
}

void QMComp_Cleanup(void) {}

int32_t QMComp_NumClasses(void) {
    return qplug::ThisLibrary().count;
}

const char* QMComp_GetClassName(int32_t classIndex) {
    const qplug::LibraryEntry& library = qplug::ThisLibrary();
    return classIndex >= 0 && classIndex < library.count ? library.classes[classIndex].name
                                                         : nullptr;
}

int32_t QMComp_NumComponents(int32_t classIndex) {
    const qplug::LibraryEntry& library = qplug::ThisLibrary();
    return classIndex >= 0 && classIndex < library.count ? library.classes[classIndex].count : 0;
}

const char* QMComp_GetComponentName(int32_t classIndex, int32_t componentIndex) {
    const qplug::ComponentEntry* entry = FindEntry(classIndex, componentIndex);
    return entry ? entry->name : nullptr;
}

QMBool QMComp_SupportsType(int32_t classIndex, int32_t componentIndex, int32_t outputCode) {
    // The answer is the same for every component in the table: any code from color to bump, both
    // ends included.
    return FindEntry(classIndex, componentIndex) && outputCode >= QM_OUTPUT_COLOR &&
                   outputCode <= QM_OUTPUT_BUMP
               ? 1
               : 0;
}

QMInstance QMComp_CreateComponent(int32_t classIndex, int32_t componentIndex, int32_t outputCode,
                                  QMNode node, int32_t fresh) {
    (void)fresh;  // defaults are set either way; the file or the copy overrides them
    const qplug::ComponentEntry* entry = FindEntry(classIndex, componentIndex);
    if (entry == nullptr || node == nullptr) {
        return nullptr;
    }
    try {
        return entry->create(node, outputCode);
    } catch (...) {
        // A failed creation looks to the caller just like a bad index or a null node.
        return nullptr;
    }
}

void QMComp_Update(QMInstance instance, QMControl changed) {
    if (instance) {
        try {
            // The cast checks nothing at run time, so instance must come from
            // QMComp_CreateComponent and not yet be deleted.
            static_cast<Component*>(instance)->Update(changed);
        } catch (...) {
        }
    }
}

void QMComp_CopyComponent(QMInstance destination, QMInstance source) {
    // Copying an instance onto itself is skipped, so CopyFrom never gets its own object as the
    // source.
    if (destination && source && destination != source) {
        try {
            static_cast<Component*>(destination)->CopyFrom(*static_cast<Component*>(source));
        } catch (...) {
        }
    }
}

QMColor QMComp_Evaluate(QMInstance instance, QMSampleRecord* sample) {
    if (instance == nullptr || sample == nullptr) {
        return {0.0f, 0.0f, 0.0f};
    }
    return static_cast<Component*>(instance)->Evaluate(*sample);
}

void QMComp_DeleteComponent(QMInstance instance) {
    // Deleting null does nothing, so no check is needed.
    delete static_cast<Component*>(instance);
}
