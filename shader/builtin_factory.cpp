/*
 * Matches both words exactly with strcmp and creates the shader with a non-throwing new, so a
 * failed allocation comes back as a status like a wrong name does; *node is cleared before the
 * words are looked at.
 */
#include "shader/builtin_factory.h"

#include <cstring>
#include <new>

#include "shader/basic_shader.h"

int32_t CreateBuiltinComponent(const char* componentName, const char* kindWord,
                               HookupServer** node) {
    if (node == nullptr) {
        return 1;
    }
    *node = nullptr;
    if (componentName == nullptr || kindWord == nullptr) {
        return 1;
    }
    const bool shader = std::strcmp(componentName, "Torvelle_Shader") == 0 ||
                        std::strcmp(componentName, "Basic_Shader") == 0;
    if (!shader || std::strcmp(kindWord, "Color") != 0) {
        return 1;
    }
    auto* made = new (std::nothrow) Tc_BasicShader;
    if (made == nullptr) {
        return 1;
    }
    *node = made;
    return 0;
}
