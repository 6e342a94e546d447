#pragma once

class ControlDescription;
class ZephNode;

// The jobs written once over a node's schema (model/node_schema.h) rather
// than by each node kind. Reading and writing a control's line is in
// model/control_text.h.

// Appends an entry for every control of the node's schema, in its order,
// with the holder or plain value as handle. False when out of memory or the
// node has no schema; the entries added before stay.
bool DescribeSchemaControls(ZephNode& node, ControlDescription* description);
