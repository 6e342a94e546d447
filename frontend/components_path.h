#pragma once

#include <string>
#include <vector>

namespace frontend {

// The environment setting that names more component directories, read after
// the fixed one; the first library to register a component keeps it.
inline constexpr const char* kComponentsPathVariable = "QUINTREL_COMPONENTS";

// The directories of a search path text, in order: parts separated by ":",
// empty parts skipped. None for a null text.
std::vector<std::string> SplitComponentsPath(const char* text);

// The directories QUINTREL_COMPONENTS names now.
std::vector<std::string> ComponentsPathSetting();

}  // namespace frontend
