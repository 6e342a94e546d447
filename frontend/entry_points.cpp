// The five functions libquintrelMR exports, and our block extension.

#include "frontend/renderer_binding.h"
#include "frontend/shader_instance.h"
#include "quintrel/mi_shader.h"

extern "C" {

// Storing a handle also forgets every renderer address looked up so far, so this must not run
// while another thread is inside a shader call.
QUINTREL_EXPORT int miSetModuleHandle(void* handle) {
    frontend::SetModuleHandle(handle);
    return 0;
}

QUINTREL_EXPORT int quintrelMR_version(void) {
    return QUINTRELMR_INTERFACE_VERSION;
}

QUINTREL_EXPORT void quintrelMR_init(miState* state, ParameterBlock* parameters,
                                     miBoolean* instanceRequest) {
    // A call without parameters concerns the shader as a whole: there is no instance to set up, so
    // it only answers 1 to ask for a further init call per instance.
    if (parameters == nullptr) {
        if (instanceRequest != nullptr) {
            *instanceRequest = 1;
        }
        return;
    }
    try {
        frontend::SetUpInstance(state, parameters);
    } catch (...) {
        // Nothing may escape into the renderer; a set-up cut short leaves kind 0.
    }
}

QUINTREL_EXPORT miBoolean quintrelMR(miColor* result, miState* state, ParameterBlock* parameters) {
    return frontend::EvaluateSample(result, state, parameters);
}

QUINTREL_EXPORT miBoolean quintrelMR_block(miColor* results, miState* const* states, int count,
                                           ParameterBlock* parameters) {
    return frontend::EvaluateSampleBlock(results, states, count, parameters);
}

QUINTREL_EXPORT void quintrelMR_exit(miState* state, ParameterBlock* parameters) {
    // Mirrors the init call without parameters: no instance is named, so there is no record to
    // release.
    if (parameters == nullptr) {
        return;
    }
    try {
        frontend::TearDownInstance(state);
    } catch (...) {
    }
}

}  // extern "C"
