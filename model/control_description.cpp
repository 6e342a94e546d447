/*
 * Keeps the controls of one node as a growing list of entries and settles the numeric range of
 * each. AddEntry stores a copy and has DefaultRange fill in a range where the entry brings none;
 * Entry then hands out pointers into that list. ShownRange turns a stored range into the one
 * listings print.
 */
#include "model/control_description.h"

#include <new>
#include <utility>

#include "model/interface_description.h"

ControlDescription::ControlDescription(std::string name, InterfaceServer* interfaceFacet,
                                       HookupServer* hookupFacet)
    : name_(std::move(name)), interfaceFacet_(interfaceFacet), hookupFacet_(hookupFacet) {}

bool ControlDescription::AddEntry(const ControlDescriptionEntry& entry) {
    try {
        entries_.push_back(entry);
    } catch (const std::bad_alloc&) {
        return false;
    }
    ControlDescriptionEntry& added = entries_.back();
    // Equal bounds count as no range, whatever their value: an integer entry with 5 and 5 becomes
    // 0 to 10000. Only the stored copy changes, not the caller's entry.
    if (added.minimum == added.maximum) {
        DefaultRange(added.kind, &added.minimum, &added.maximum);
    }
    return true;
}

// The pointer goes into the vector, so it must not be kept across a later AddEntry, which may move
// the entries.
ControlDescriptionEntry* ControlDescription::Entry(int32_t index) {
    if (index < 0 || index >= EntryCount()) {
        return nullptr;
    }
    return &entries_[static_cast<size_t>(index)];
}

void ControlDescription::DefaultRange(int32_t kind, float* minimum, float* maximum) {
    float low = 0.0f;
    float high = 0.0f;
    switch (kind) {
        case kValueInteger:
            high = 10000.0f;
            break;
        case kValueFloat:
        case kValueBump:
        case kValueTransform:
        case kValueSpline:
            low = -10000.0f;
            high = 10000.0f;
            break;
        case kValueBoolean:
            high = 1.0f;
            break;
        case kValueColor:
            high = 255.0f;
            break;
        case kValuePercent:
            high = 100.0f;
            break;
        case kValueSampling:
        case kValueMapping:
            high = 2.0f;
            break;
        default:  // strings and unknown kinds have no range
            break;
    }
    *minimum = low;
    *maximum = high;
}

void ShownRange(const ControlDescriptionEntry& entry, float* minimum, float* maximum) {
    if (entry.kind == kValuePercent) {
        *minimum = 0.0f;
        *maximum = 1.0f;
        return;
    }
    *minimum = entry.minimum;
    *maximum = entry.maximum;
}
