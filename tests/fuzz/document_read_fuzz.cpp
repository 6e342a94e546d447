// libFuzzer entry: every input is read as a whole texture file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "document_read_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string broken = CheckDocumentRead(data, size);
    if (!broken.empty()) {
        std::fprintf(stderr, "%s\n", broken.c_str());
        __builtin_trap();
    }
    return 0;
}
