#pragma once

#include <cstdint>
#include <iosfwd>

class DataFlow;
class HookupServer;
class NodeTable;
class ZephNode;

// One control's line in a texture file, chosen by the control's value kind
// once for every node kind (model/link_text.h and fileformat/value_text.h
// hold the line forms). A kind without a line form (transform, spline)
// reads and writes nothing and answers 0.

// A linkable control: the holder is the one its kind keeps (DFint for
// integer, sampling and mapping, DFfloat for float and bump, DFpercent,
// DFbool, DFcolor, DFstring).
int32_t ReadLinkedControl(const char* line, const char* name, int32_t kind, DataFlow* holder,
                          NodeTable* table, HookupServer* context);
int32_t WriteLinkedControl(std::ostream& stream, const char* name, int32_t kind, DataFlow* holder,
                           const NodeTable* table, HookupServer* context);

// A plain control, stored as the plain type of its kind: int32_t (integer,
// sampling, mapping), float (float, bump, and percent as a fraction), bool,
// ColorRGB or std::string.
int32_t ReadPlainControl(const char* line, const char* name, int32_t kind, void* value);
int32_t WritePlainControl(std::ostream& stream, const char* name, int32_t kind, const void* value);

// Control index of the node's schema, through its holder or plain value; 0
// for a node without a schema, an index outside it or no storage.
int32_t ReadControlLine(const char* line, ZephNode& node, int32_t index, NodeTable* table);
int32_t WriteControlLine(std::ostream& stream, ZephNode& node, int32_t index,
                         const NodeTable* table);
