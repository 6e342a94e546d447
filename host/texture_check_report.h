#pragma once

#include <string>

// Before the render: what the shader library's texture check (the judgement
// `quintrel check` gives) says of a texture file. Prints each error as
// "FILE:LINE: error: DETAIL" and each warning, when asked to, as
// "FILE:LINE: warning: DETAIL" on standard error; a file that does not load
// is then named by "quintrel-render: FILE: not loaded".
namespace host {

struct TextureCheckReport {
    bool checked = false;  // false when the library has no texture check
    bool loads = true;
    int errors = 0;
    int warnings = 0;
};

TextureCheckReport ReportTextureCheck(const std::string& libraryPath, const std::string& texture,
                                      bool showWarnings);

}  // namespace host
