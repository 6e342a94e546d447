// A tiny library for the dynamic library tests: one visible export, one
// hidden function, and a use of the C library so that its symbols are in the
// library's dependency tree.
#include <cstring>

extern "C" {

__attribute__((visibility("default"))) int quintrel_test_answer() {
    return 42;
}

__attribute__((visibility("default"))) size_t quintrel_test_length(const char* text) {
    return std::strlen(text);
}

int quintrel_test_hidden() {
    return 7;
}
}
