#pragma once

#include <cstdint>

#include "components/component_abi.h"

// The highest callback interface version the engine serves.
inline constexpr int32_t kCallbackInterfaceVersion = 2;

// The engine's CallbackLookup, handed to every library's initialize export:
// the callback of that name (exact, case-sensitive) for the plug-in's
// interface version, or null after logging "Invalid callback requested: "
// with the name (severity 0, source "Component"). "VersionCheck" answers the
// pointer value 1 for versions up to 2 and null above. The grid callbacks
// need version 2.
void* QM_CALL KVE_CallbackLookup(const char* name, int32_t interfaceVersion);
