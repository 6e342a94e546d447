// The texture check that libquintrelMR exports beside the five shader entry
// points, so that a host that sees only include/ gets the tool's judgement.

#include <cstdint>

#include "check/engine_messages.h"
#include "check/installed_components.h"
#include "check/texture_check.h"
#include "frontend/shader_library_directory.h"
#include "quintrel/texture_check.h"

extern "C" {

QUINTREL_EXPORT int32_t quintrelMR_check(const char* fileName, quintrelMR_problem_fn report,
                                         void* user) {
    if (fileName == nullptr) {
        return -1;
    }
    try {
        // The renderer's outputs carry the shader's own transcript only.
        const check::EngineMessages quiet;
        // The components set-up loads, so that both judge alike.
        check::LoadInstalledComponents(frontend::ShaderLibraryDirectory());
        const check::TextureCheck result = check::CheckTexture(fileName);
        int32_t errors = 0;
        for (const check::Problem& problem : result.problems) {
            const bool error = check::IsError(problem);
            errors += error ? 1 : 0;
            if (report != nullptr) {
                report(user, fileName, problem.line,
                       error ? QUINTRELMR_PROBLEM_ERROR : QUINTRELMR_PROBLEM_WARNING,
                       problem.message.c_str());
            }
        }
        if (!result.loaded && errors == 0) {
            return 1;  // never "loads" for a file the judgement refused
        }
        return errors;
    } catch (...) {
        return -1;
    }
}

}  // extern "C"
