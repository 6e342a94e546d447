#pragma once

#include <cstdint>

#include "model/hookup_server.h"

class ControlDescription;
class NodeMap;
class ZephNode;

// The jobs written once over a node's schema (model/node_schema.h) rather
// than by each node kind. Reading and writing a control's line is in
// model/control_text.h.

// Appends an entry for every control of the node's schema, in its order,
// with the holder or plain value as handle. False when out of memory or the
// node has no schema; the entries added before stay.
bool DescribeSchemaControls(ZephNode& node, ControlDescription* description);

// Copies control index of from into to, whose schema must be the same: a
// holder's value and link (the producer's copy found in the map's list), a
// plain value as it is. A read status; 1 when the schemas differ or the
// index is outside them.
int32_t CopySchemaControl(ZephNode& to, ZephNode& from, int32_t index, NodeMap* map, int32_t list);

// The producers of the node's linked controls, one entry per linked control,
// in the schema's input order (caller owns the list, cursor rewound); none
// without a schema or when out of memory.
NodeList* ListSchemaInputNodes(ZephNode& node);
