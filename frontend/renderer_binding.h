#pragma once

// The lazy binding to the renderer's functions. Each function is looked up
// by name in the module given to SetModuleHandle the first time it is
// called; a failed lookup is printed on standard error and repeated on the
// next call.
//
// When a function cannot be found there is nothing to call, so its stub
// answers neutrally and the caller carries on:
//   Query           returns 0 and leaves *result untouched (no user pointer)
//   MemAllocate     returns null (the set-up then gives up on the instance)
//   MemRelease      does nothing
//   PhenEval        returns null (the parameter is then read in place)
//   DbAccess        returns null (the text is then empty)
//   DbUnpin         does nothing
//   Point*/Vector*  copy the input to the output unchanged and return 0
//   Info/Warning    drop the line
//
// All functions may be called from any thread; SetModuleHandle must not run
// concurrently with them.

#include "quintrel/mi_shader.h"

namespace frontend {

// Stores the module handle and forgets every address looked up so far.
void SetModuleHandle(void* handle);

miBoolean Query(miInteger query, miState* state, miTag tag, void* result);
void* MemAllocate(const char* file, miInteger line, miInteger size);
void MemRelease(const char* file, miInteger line, void* block);
void* PhenEval(miState* state, void* parameter);
void* DbAccess(miTag tag);
void DbUnpin(miTag tag);
miBoolean PointToWorld(miState* state, miVector* out, const miVector* in);
miBoolean PointToCamera(miState* state, miVector* out, const miVector* in);
miBoolean PointToObject(miState* state, miVector* out, const miVector* in);
miBoolean PointToRaster(miState* state, miVector* out, const miVector* in);
miBoolean VectorToWorld(miState* state, miVector* out, const miVector* in);
miBoolean VectorToCamera(miState* state, miVector* out, const miVector* in);
miBoolean VectorToObject(miState* state, miVector* out, const miVector* in);

// Format (numbers always in the C locale) into at most 1023 characters and
// hand the finished line to mi_info / mi_warning as the argument of "%s".
void Info(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Warning(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace frontend
