#pragma once

// The renderer's parameter-evaluation rule, used for every shader parameter:
// a parameter whose connection word is non-zero takes the value that
// mi_phen_eval computes for it; any other parameter is read in place.

#include <cstdint>
#include <cstring>
#include <string>

#include "frontend/renderer_binding.h"
#include "quintrel/mi_shader.h"

namespace frontend {

// True when the parameter at this address is connected to another shader:
// the current shader function has a non-zero connection offset and the 32-bit
// word at the parameter's address plus that offset is non-zero.
inline bool IsConnected(const miState* state, const void* parameter) {
    if (state == nullptr || state->shader == nullptr) {
        return false;
    }
    const miInteger offset = state->shader->parameterConnectionOffset;
    if (offset == 0) {
        return false;
    }
    int32_t word = 0;
    std::memcpy(&word, static_cast<const char*>(parameter) + offset, sizeof word);
    return word != 0;
}

template <class T>
T EvaluateParameter(miState* state, const T* parameter) {
    if (IsConnected(state, parameter)) {
        // A connection that yields nothing falls back to the value in place.
        if (const void* value = PhenEval(state, const_cast<T*>(parameter))) {
            T result;
            std::memcpy(&result, value, sizeof result);
            return result;
        }
    }
    return *parameter;
}

// A string parameter: its tag's text (empty for the null tag or when the
// renderer has none), with the access released again.
inline std::string EvaluateText(miState* state, const miTag* parameter) {
    const miTag tag = EvaluateParameter(state, parameter);
    if (tag == 0) {
        return {};
    }
    const char* text = static_cast<const char*>(DbAccess(tag));
    if (text == nullptr) {
        return {};
    }
    std::string result(text);
    DbUnpin(tag);
    return result;
}

}  // namespace frontend
