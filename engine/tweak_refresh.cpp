/*
 * Walks the document's nodes and has each one describe its controls into a temporary record. A
 * linkable entry whose handle is the consumer of a hookup carrying the tweak's id leads to a
 * ControlsChanged call on its node. The link is found by comparing ids and addresses, so neither
 * the tweak nor the control is changed here.
 */
#include "engine/tweak_refresh.h"

#include <memory>
#include <new>

#include "document/torvelle.h"
#include "model/control_description.h"
#include "model/hookups.h"
#include "tweaks/tweak.h"

namespace {

// Whether the holder behind a control reads the tweak through one of the
// document's hookups.
bool ReadsTweak(Torvelle* document, const QM_Tweak* tweak, const void* handle) {
    for (Hookup_DF* hookup = document->FirstHookup(); hookup != nullptr;
         hookup = document->NextHookup(hookup)) {
        // Two hookups may share an id, so a mismatch on the consumer moves on to the next hookup
        // instead of ending the search.
        if (hookup->Id() == tweak->Id() && hookup->Consumer() != nullptr &&
            static_cast<const void*>(hookup->Consumer()) == handle) {
            return true;
        }
    }
    return false;
}

}  // namespace

void RefreshTweakInputs(Torvelle* document, const QM_Tweak* tweak) {
    if (document == nullptr || tweak == nullptr) {
        return;
    }
    for (NodeEntry& entry : document->Nodes()) {
        ZephNode* node = entry.node;
        if (node == nullptr || node == document) {
            continue;
        }
        std::unique_ptr<ControlDescription> description;
        try {
            description = std::make_unique<ControlDescription>("", node->GetInterfaceServer(),
                                                               node->GetHookupServer());
        } catch (const std::bad_alloc&) {
            return;
        }
        // DescribeControls deletes the record itself when it fails.
        description.reset(node->DescribeControls(description.release()));
        // Null means this node gave no description; the nodes after it are still visited.
        if (description == nullptr) {
            continue;
        }
        for (int32_t index = 0; index < description->EntryCount(); ++index) {
            const ControlDescriptionEntry* control = description->Entry(index);
            // The flag is tested first, which spares the walk over the hookups for entries that
            // cannot be linked.
            if (control->linkable && ReadsTweak(document, tweak, control->handle)) {
                node->ControlsChanged(description.get(), index);
            }
        }
    }
}
