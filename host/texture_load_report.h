#pragma once

#include <string>

// After the render: whether the shader library loaded the texture, asked
// through its texture check. Prints each error as "FILE:LINE: error: DETAIL"
// and then "quintrel-render: FILE: not loaded" on standard error.
namespace host {

enum class TextureLoad { kLoaded, kNotLoaded, kUnknown };

// kUnknown when the library at libraryPath has no texture check.
TextureLoad ReportTextureLoad(const std::string& libraryPath, const std::string& texture);

}  // namespace host
