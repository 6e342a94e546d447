#pragma once

#include <cstddef>
#include <vector>

#include "check/problem.h"
#include "check/texture_text.h"

class Torvelle;
class ZephNode;

namespace check {

// The table positions of the nodes (not the document) whose outputs node
// reads.
std::vector<size_t> InputEntries(Torvelle& document, ZephNode* node);

// Nodes whose component is not installed (with what their class offers),
// nodes the root does not reach, and tweaks that no node links.
void CheckGraph(Torvelle& document, const TextureText& text, Problems* problems);

// Gives the reader's refusal of a loop or of a chain too deep the line of
// the node it names.
void PlaceLinkRefusals(Torvelle& document, const TextureText& text, Problems* problems);

}  // namespace check
