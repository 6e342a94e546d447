#pragma once

// The plug-in interface as the engine sees it: the public SDK header without
// the export declarations, which only libraries define.
#define QUINTREL_COMPONENT_NO_EXPORTS
#include "quintrel/component.h"
#undef QUINTREL_COMPONENT_NO_EXPORTS
