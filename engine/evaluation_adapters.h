#pragma once

#include <cstdint>

#include "engine/kve_interface.h"

class ZephNode;
class QM_Tweak;
struct SampleRecord;

// One evaluation adapter: fills result from the root node at the slot's
// sample; extraA and extraB are request fields 6 (sample size) and 7 (bump
// scale).
using EvaluationAdapter = void (*)(EvalResult* result, ZephNode* root, SampleRecord* record,
                                   float extraA, float extraB);

// One adapter per surface attribute. An empty entry has no adapter yet.
struct EvaluationAdapterTable {
    EvaluationAdapter entries[kSurfaceAttributeCount];
};

// The table for plain texture roots (kinds 1 to 3).
const EvaluationAdapterTable& PlainAdapterTable();

// The table for the built-in shader root (kind 4): every entry reads the
// shader's getter of its attribute (zeros for a root that is not one).
const EvaluationAdapterTable& ShaderAdapterTable();

// Runs the attribute's adapter. False, with result untouched, for an
// attribute outside 0 to 22, an empty entry or a null root.
bool RunAdapter(const EvaluationAdapterTable& table, int32_t attribute, EvalResult* result,
                ZephNode* root, SampleRecord* record, float extraA, float extraB);

// Tweak setters, indexed by the tweak's internal kind 0 to 10; each copies
// the pointed-to value into the tweak (a colour from three floats on the 0
// to 1 scale, a string from a zero-terminated text). A tweak of another kind
// than the entry's is left alone.
inline constexpr int32_t kTweakKindCount = 11;
using TweakSetter = void (*)(QM_Tweak* tweak, const void* value);
struct TweakSetterTable {
    TweakSetter entries[kTweakKindCount];
};

// Kinds 7 and 10 have a setter that does nothing.
const TweakSetterTable& TweakSetters();

// Runs the setter of the kind; false for a kind out of range, an empty
// entry, no tweak or no value.
bool RunTweakSetter(int32_t internalKind, QM_Tweak* tweak, const void* value);

// The interface's tweak type code (KVE_TWEAK_*) of an internal tweak kind;
// KVE_TWEAK_NONE for a kind without a code.
int32_t TweakTypeCode(int32_t internalKind);
