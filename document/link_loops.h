#pragma once

#include <cstddef>
#include <cstdint>

class NodeTable;
class ZephNode;

// Links deeper than this are refused when a file is loaded: evaluating and
// copying a chain of links takes stack in proportion to its length, and a
// renderer's threads may have as little as a megabyte of it.
inline constexpr size_t kMaxLinkDepth = 1000;

// What a walk over the links of a table's nodes found. Links to the document
// (its tweaks, triggers and built-in values) never close a loop or add depth.
struct LinkWalk {
    // The entry of a node whose linked inputs lead back to itself, or -1.
    int64_t loopEntry = -1;
    // The most nodes on one chain of links, and the entry it starts from
    // (-1 for an empty table); not set when a loop was found.
    size_t depth = 0;
    int64_t deepestEntry = -1;
};

// The walk keeps its own stack, so a long chain cannot exhaust the thread's;
// time and memory are linear in the nodes and links. May throw
// std::bad_alloc.
LinkWalk WalkLinks(NodeTable& table, const ZephNode* document);
