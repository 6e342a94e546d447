#include "model/node_jobs.h"

#include <new>

#include "model/control_description.h"
#include "model/node_schema.h"
#include "model/zeph_node.h"

bool DescribeSchemaControls(ZephNode& node, ControlDescription* description) {
    const NodeSchema* schema = node.Schema();
    if (schema == nullptr || description == nullptr) {
        return false;
    }
    for (size_t i = 0; i < schema->controls.size(); ++i) {
        const ControlSpec& spec = schema->controls[i];
        const auto index = static_cast<int32_t>(i);
        try {
            ControlDescriptionEntry entry;
            entry.name = spec.name;
            entry.handle =
                spec.linkable ? static_cast<void*>(node.Holder(index)) : node.PlainValue(index);
            entry.kind = spec.kind;
            entry.layoutId = spec.layoutId;
            entry.linkable = spec.linkable;
            entry.descriptionFlag = spec.descriptionFlag;
            entry.enabled = true;
            entry.minimum = spec.minimum;
            entry.maximum = spec.maximum;
            entry.flags = spec.flags;
            if (!description->AddEntry(entry)) {
                return false;
            }
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    return true;
}
