#pragma once

#include <cstdint>
#include <memory>

#include "model/dataflow.h"
#include "model/interface_description.h"
#include "model/zeph_node.h"

namespace quintrel_test {

// Links the holder of consumer to the producer's interface of that name;
// the id it linked to, or -1.
inline int32_t LinkByName(DataFlow& holder, ZephNode& consumer, HookupServer& producer,
                          const char* name) {
    std::unique_ptr<InterfaceList> list(holder.ListInterfaces(&producer, consumer.LinkContext()));
    if (list == nullptr) {
        return -1;
    }
    const InterfaceDescription* found = FindInterfaceByName(list.get(), name);
    if (found == nullptr) {
        return -1;
    }
    const int32_t id = found->id;
    return holder.Link(&producer, id, consumer.LinkContext()) == 0 && holder.IsLinked() ? id : -1;
}

}  // namespace quintrel_test
