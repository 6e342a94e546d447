/*
 * Reaches the per-instance record through the renderer's user-pointer query; neither function
 * allocates or changes anything.
 */
#include "frontend/instance_record.h"

#include "frontend/renderer_binding.h"

namespace frontend {

void** UserPointerSlot(miState* state) {
    void** slot = nullptr;
    // The slot is used only when the query reports success.
    if (Query(miQ_USER_POINTER, state, 0, &slot) == 0) {
        return nullptr;
    }
    return slot;
}

InstanceRecord* FindRecord(miState* state) {
    void** slot = UserPointerSlot(state);
    return slot != nullptr ? static_cast<InstanceRecord*>(*slot) : nullptr;
}

}  // namespace frontend
