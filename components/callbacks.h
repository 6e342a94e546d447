#pragma once

#include <cstdint>

#include "components/component_abi.h"

// The highest callback interface version the engine serves; it serves
// every version from 1 up to it. Versions 2 and 3 have the same callbacks:
// 3 adds the per-sample fields of the sample record, which the engine
// always fills.
inline constexpr int32_t kCallbackInterfaceVersion = QM_INTERFACE_VERSION;

// The engine's CallbackLookup, handed to every library's initialize export:
// the callback of that name (exact, case-sensitive) for the plug-in's
// interface version, or null after logging "Invalid callback requested: "
// with the name (severity 0, source "Component"). "VersionCheck" answers the
// pointer value 1 for versions up to kCallbackInterfaceVersion and null
// above. The grid callbacks need version 2.
void* QM_CALL KVE_CallbackLookup(const char* name, int32_t interfaceVersion);
