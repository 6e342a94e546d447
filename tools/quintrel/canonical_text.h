#pragma once

#include <string>

#include "document/torvelle.h"

namespace tool {

// The document's own text, as its writer gives it, with whatever the write
// posted dropped from the shared message list. Its "Modified:" line would
// carry today's date: a date the document holds (read from its file) is
// kept, so that formatting a formatted file changes nothing on any day.
// False when the writer failed.
bool CanonicalText(Torvelle& document, std::string* text);

}  // namespace tool
