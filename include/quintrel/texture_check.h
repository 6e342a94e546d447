#ifndef QUINTREL_TEXTURE_CHECK_H
#define QUINTREL_TEXTURE_CHECK_H

/*
 * The texture check of the quintrelMR shader library: a host asks why a
 * texture file does or does not load, and hears every problem with its line.
 * It is the judgement the `quintrel check` tool gives: the reader's own
 * records (errors, which make the file fail to load) and what the reader
 * passes over in silence (warnings).
 *
 * Threads. Call it from the renderer's set-up thread, never while an
 * instance is being set up or torn down. Samples of loaded instances may go
 * on meanwhile.
 *
 * Set-up. The check loads the components directory, as an instance's set-up
 * does, when no set-up has loaded it yet. Engine messages raised during the
 * check are not passed to the renderer's outputs.
 */

#include <stdint.h>

#include "quintrel/mi_shader.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QUINTRELMR_PROBLEM_ERROR 0
#define QUINTRELMR_PROBLEM_WARNING 1

/*
 * One problem: the file as the caller named it, its line (from 1; 0 when the
 * problem concerns the whole file), QUINTRELMR_PROBLEM_ERROR or
 * QUINTRELMR_PROBLEM_WARNING, and the message. The texts are valid only
 * during the call.
 */
typedef void (*quintrelMR_problem_fn)(void* user, const char* file, int64_t line, int32_t severity,
                                      const char* message);

/*
 * Checks the texture file and hands each problem, in line order, to report
 * (which may be null) with user. Returns the number of errors: 0 when the
 * file loads; -1 for a null file name or when the check could not run.
 */
QUINTREL_EXPORT int32_t quintrelMR_check(const char* fileName, quintrelMR_problem_fn report,
                                         void* user);

#ifdef __cplusplus
}
#endif

#endif /* QUINTREL_TEXTURE_CHECK_H */
