#include "document/torvelle.h"

// Stand-ins until the document file layout lands; that file replaces this one.
int32_t Torvelle::Read(std::istream&, void*) {
    return 2;
}

int32_t Torvelle::Write(std::ostream&, void*) {
    return 2;
}
