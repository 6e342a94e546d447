#pragma once

// Set-up, tear-down and per-sample evaluation of one shader instance, behind
// the exported entry points.

#include <cstdint>

#include "engine/kve_interface.h"
#include "frontend/instance_record.h"
#include "quintrel/mi_shader.h"

namespace frontend {

inline constexpr const char* kSeparator = "------------------------------------";
inline constexpr const char* kClosingLine = "************************************";
inline constexpr const char* kSourceName = "quintrelMR";

// Turns one instance's parameters into a ready texture; never fails: problems
// are printed and the instance is left with kind 0.
void SetUpInstance(miState* state, ParameterBlock* parameters);

// Destroys the texture instance and releases the record.
void TearDownInstance(miState* state);

// One shading sample; always true.
miBoolean EvaluateSample(miColor* result, miState* state, ParameterBlock* parameters);

// count samples of one instance, each answered and its state written as
// EvaluateSample would; always true.
miBoolean EvaluateSampleBlock(miColor* results, miState* const* states, int count,
                              ParameterBlock* parameters);

// Passes engine messages on as four warning lines (installed at verbosity 4).
void ReportEngineMessage(void* object, int32_t severity, const char* source, const char* message);

// The verbosity-3 listing of a loaded texture with n tweaks.
void PrintListing(const InstanceRecord& record, int32_t tweakCount);

// Applies the first min(n, 12) enabled tweak overrides and records the
// connected ones for per-sample evaluation.
void ApplyTweakOverrides(miState* state, const ParameterBlock* parameters, InstanceRecord& record,
                         int32_t tweakCount);

}  // namespace frontend
