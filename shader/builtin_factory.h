#pragma once

#include <cstdint>

class HookupServer;

// The factory of the components the engine builds itself: the surface
// shader, under the component name "Torvelle_Shader" or "Basic_Shader" with
// the kind word "Color" (exact words). Status 0 with the new node's
// hookup-server facet in *node (the caller owns the node), or status 1 with
// *node none for any other name or kind word or when memory ran out.
int32_t CreateBuiltinComponent(const char* componentName, const char* kindWord,
                               HookupServer** node);
