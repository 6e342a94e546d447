#pragma once

#include <cstdint>

class NodeTable;
class ZephNode;

// The entry of a node whose linked inputs lead back to itself (directly or
// through other nodes of the table), or -1 when the links of the table's
// nodes form no loop. Links to the document (its tweaks, triggers and
// built-in values) never close one. The walk keeps its own stack, so a long
// chain cannot exhaust the thread's; time and memory are linear in the
// nodes and links. May throw std::bad_alloc.
int64_t FindEntryOnLoop(NodeTable& table, const ZephNode* document);
