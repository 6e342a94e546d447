#pragma once

#include <string>

class NodeTable;
class ZephNode;

namespace check {

// The class and component of a node as a file writes them ("Noise fBm"),
// from the registry's catalogue; "?" for what it does not know.
std::string ComponentLabel(const ZephNode& node);
// "node 5 (Noise fBm)", with the node's id in the table.
std::string NodeLabel(const ZephNode& node, const NodeTable& table);
// A catalogue class name without the blank it is stored with.
std::string FileClassName(std::string storedName);

}  // namespace check
