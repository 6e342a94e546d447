#pragma once

#include <string>

#include "host/render_job.h"

namespace host {

// Writes image as an 8-bit RGBA PNG. On failure returns false and sets
// error to a one-line reason.
bool WritePng(const std::string& path, const Image& image, std::string* error);

}  // namespace host
