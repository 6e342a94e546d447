/*
 * Writes the shader's tweak parameters over the values stored in the texture file.
 * ApplyTweakOverrides walks the enabled parameter slots, finds the named tweak in the texture and
 * passes it to ApplyOverride, which converts a value to the form the tweak's type needs and
 * refuses numbers that are not finite. Slots with a connected input are also noted in the record's
 * dynamic arrays by index, type and slot, and their scalar and colour tweaks are not set here.
 */
#include <bit>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

#include "frontend/parameter_eval.h"
#include "frontend/renderer_binding.h"
#include "frontend/shader_instance.h"

namespace frontend {
namespace {

const char* TypeLine(int32_t type) {
    switch (type) {
        case KVE_TWEAK_FLOAT:
            return "..... type:: Float";
        case KVE_TWEAK_INTEGER:
            return "..... type:: Integer";
        case KVE_TWEAK_COLOR:
            return "..... type:: Color";
        case KVE_TWEAK_PERCENT:
            return "..... type:: Percent";
        case KVE_TWEAK_BUMP:
            return "..... type:: Bump";
        case KVE_TWEAK_MAPPING:
            return "..... type:: Mapping";
        case KVE_TWEAK_SAMPLING:
            return "..... type:: Sampling";
        default:
            return "";
    }
}

// Truncation toward zero; values beyond the 32-bit range saturate and NaN
// gives 0 rather than an undefined conversion.
int32_t TruncateToInteger(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    // 2147483648 is 2^31, which a float holds exactly; it cannot hold the largest int32_t,
    // 2147483647, so the test uses the power of two. 3e9 gives 2147483647, 2.9 gives 2 and -2.9
    // gives -2.
    if (value >= 2147483648.0f) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= -2147483648.0f) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

// A shader parameter that is not a finite number would set a tweak the file
// could never hold: it is refused, and the tweak keeps the file's value.
bool Finite(const std::string& name, std::initializer_list<float> values) {
    for (const float value : values) {
        if (!std::isfinite(value)) {
            Warning("%s", kSeparator);
            Warning("KVEtweak failed:: %s: the value is not a finite number", name.c_str());
            Warning("%s", kSeparator);
            return false;
        }
    }
    return true;
}

void ApplyOverride(miState* state, const ParameterBlock* parameters, int32_t slot,
                   KVE_Instance* instance, const std::string& name, int32_t index, int32_t type,
                   bool dynamic, int32_t verbose) {
    switch (type) {
        case KVE_TWEAK_NONE:
            Info("KVEtweak UNKNOWN");
            break;
        case KVE_TWEAK_FLOAT:
        case KVE_TWEAK_PERCENT:
        case KVE_TWEAK_BUMP:
            // A connected scalar keeps the file's value for now; ApplyTweakOverrides has already
            // noted it in the dynamic arrays.
            if (dynamic) {
                Info("..... dynamic evaluation");
            } else {
                const float value = EvaluateParameter(state, &parameters->tweakValue[slot]);
                if (!Finite(name, {value})) {
                    break;
                }
                // Tweak_Set takes a raw 32-bit word, so the float's bit pattern is passed and not
                // a rounded number: 1.0f goes in as 0x3F800000.
                kve::Tweak_Set(instance, index, std::bit_cast<uint32_t>(value));
                if (verbose == 3) {
                    Info(".....  new value:: %f", static_cast<double>(value));
                } else if (verbose == 2) {
                    Info("%s", TypeLine(type));
                }
            }
            break;
        case KVE_TWEAK_COLOR:
            if (dynamic) {
                Info("..... dynamic evaluation");
            } else {
                const miColor color = EvaluateParameter(state, &parameters->tweakColor[slot]);
                const float rgb[3] = {color.r, color.g, color.b};
                if (!Finite(name, {rgb[0], rgb[1], rgb[2]})) {
                    break;
                }
                kve::Tweak_Set_Color(instance, index, rgb);
                if (verbose == 3) {
                    Info(".....  new value:: %f, %f, %f", static_cast<double>(rgb[0]),
                         static_cast<double>(rgb[1]), static_cast<double>(rgb[2]));
                } else if (verbose == 2) {
                    Info("%s", TypeLine(type));
                }
            }
            break;
        case KVE_TWEAK_INTEGER:
        case KVE_TWEAK_MAPPING:
        case KVE_TWEAK_SAMPLING: {
            // Set now even when connected: per sample only scalar and colour
            // overrides are evaluated.
            const float given = EvaluateParameter(state, &parameters->tweakValue[slot]);
            if (!Finite(name, {given})) {
                break;
            }
            // NaN and infinities were refused above, so only finite values out of range saturate
            // here. A negative result is passed in two's complement: -1 becomes 0xFFFFFFFF.
            const int32_t value = TruncateToInteger(given);
            kve::Tweak_Set(instance, index, static_cast<uint32_t>(value));
            if (verbose == 3) {
                Info(".....  new value:: %d", value);
            } else if (verbose == 2) {
                Info("%s", TypeLine(type));
            }
            break;
        }
        default:  // Boolean and String tweaks are not overridden.
            break;
    }
}

}  // namespace

void ApplyTweakOverrides(miState* state, const ParameterBlock* parameters, InstanceRecord& record,
                         int32_t tweakCount) {
    KVE_Instance* instance = record.instance;
    const int32_t verbose = record.verbosity;
    int32_t dynamicCount = 0;
    // The count drops to zero before the arrays are rewritten and receives its total only after
    // the loop, so it does not cover entries still being filled.
    record.dynamicCount.store(0, std::memory_order_relaxed);
    // The walk is over parameter slots, bounded by both limits: with 3 tweaks in the texture only
    // slots 0 to 2 are read, though each may name any tweak. If two slots give constants for the
    // same tweak, the later slot's value stays.
    for (int32_t slot = 0; slot < tweakCount && slot < kTweakSlots; ++slot) {
        if (EvaluateParameter(state, &parameters->tweakEnable[slot]) == 0) {
            continue;
        }
        const std::string name = EvaluateText(state, &parameters->tweakName[slot]);
        // Tested before the index and type are asked for, so neither call gets a name the texture
        // lacks. A missing name warns and the loop moves on.
        if (kve::Tweak_Exists(instance, name.c_str()) == 0) {
            Warning("%s", kSeparator);
            Warning("KVEtweak failed:: %s", name.c_str());
            Warning("%s", kSeparator);
        } else {
            if (verbose > 1) {
                Info("%s", kSeparator);
                Info("KVEtweak enabled:::%s", name.c_str());
            }
            const int32_t index = kve::Tweak_AccessTag(instance, name.c_str());
            const int32_t type = kve::Tweak_Type(instance, name.c_str());
            const bool dynamic = IsConnected(state, &parameters->tweakValue[slot]) ||
                                 IsConnected(state, &parameters->tweakColor[slot]);
            if (dynamic) {
                // A slot adds at most one entry, so dynamicCount never passes kTweakSlots. Entries
                // are packed: if slots 1 and 4 are connected they fill entries 0 and 1, and
                // dynamicSlots leads back to their parameters.
                record.dynamicIndices[dynamicCount] = index;
                record.dynamicTypes[dynamicCount] = type;
                record.dynamicSlots[dynamicCount] = slot;
                ++dynamicCount;
            }
            ApplyOverride(state, parameters, slot, instance, name, index, type, dynamic, verbose);
        }
        if (verbose > 1) {
            Info("%s", kSeparator);
        }
    }
    record.dynamicCount.store(dynamicCount, std::memory_order_relaxed);
}

}  // namespace frontend
