#pragma once

#include <cstdint>

class HookupServer;

// Where the layers below the engine get the components the engine builds
// itself (the surface shader). The factory lives above them, so the engine
// installs it here when it starts and whenever it hands out the registry;
// until then nothing is made.
//
// A factory answers as CreateBuiltinComponent (shader/builtin_factory.h):
// status 0 with the new node's hookup-server facet in *node (the caller owns
// it), or status 1 with *node none.
using BuiltinComponentFactory = int32_t (*)(const char* componentName, const char* kindWord,
                                            HookupServer** node);

void SetBuiltinComponentFactory(BuiltinComponentFactory factory);

// Through the installed factory; status 1 and *node none when there is none.
int32_t MakeBuiltinComponent(const char* componentName, const char* kindWord, HookupServer** node);
