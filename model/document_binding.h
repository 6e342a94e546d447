#pragma once

#include <cstdint>
#include <span>

class DataFlow;
class ZephNode;

// A holder of a node that reads one of the document's own values
// ("Current_Frame", "Sample_Size", ...), and that value's interface name.
struct DocumentBinding {
    DataFlow* holder;
    const char* name;
};

// Links each holder to the document's interface of that name, on behalf of
// consumer. Every binding is tried; the first failing status is returned (1
// for no document or a name the document does not offer), 0 when all linked.
int32_t BindToDocument(ZephNode& consumer, ZephNode* document,
                       std::span<const DocumentBinding> bindings);
