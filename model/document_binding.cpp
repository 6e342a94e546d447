/*
 * Links holders to values that a document offers by name. Each holder lists the interfaces of its
 * own kind, and the id found there goes to its Link.
 */
#include "model/document_binding.h"

#include <memory>

#include "model/dataflow.h"
#include "model/interface_description.h"
#include "model/zeph_node.h"

int32_t BindToDocument(ZephNode& consumer, ZephNode* document,
                       std::span<const DocumentBinding> bindings) {
    if (document == nullptr) {
        return 1;
    }
    HookupServer* producer = document;
    int32_t result = 0;
    for (const DocumentBinding& binding : bindings) {
        std::unique_ptr<InterfaceList> list(
            binding.holder->ListInterfaces(producer, consumer.LinkContext()));
        const InterfaceDescription* found =
            list != nullptr ? FindInterfaceByName(list.get(), binding.name) : nullptr;
        // An unknown name skips Link, so the holder keeps the link it had.
        const int32_t status =
            found != nullptr ? binding.holder->Link(producer, found->id, consumer.LinkContext())
                             : 1;
        // Statuses 0, 1, 0 return 1, with the third holder linked.
        if (status != 0 && result == 0) {
            result = status;
        }
    }
    return result;
}
