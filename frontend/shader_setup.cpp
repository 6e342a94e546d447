/*
 * Builds and tears down the engine texture behind one shader instance. SetUpInstance allocates a
 * record, puts it in the renderer's user-pointer slot, evaluates the general parameters into it,
 * starts the engine with its components, then has LoadTexture create the engine instance and load,
 * classify, convert, scale and override the texture. The record is the shared state: later steps
 * read the kind, source and verbosity that earlier ones stored, so the order matters. A failed
 * step warns and leaves a partly filled record, which TearDownInstance can still release.
 */
#include <new>
#include <string>
#include <vector>

#include "engine/component_directories.h"
#include "frontend/choice_tables.h"
#include "frontend/parameter_eval.h"
#include "frontend/renderer_binding.h"
#include "frontend/shader_instance.h"
#include "frontend/shader_library_directory.h"
#include "frontend/worker_setting.h"

namespace frontend {
namespace {

void WarnBlock(const char* line) {
    Warning("%s", kSeparator);
    Warning("%s", line);
    Warning("%s", kSeparator);
}

void WarnSeparator() {
    Warning("%s", kSeparator);
}

const char* TextOrEmpty(const char* text) {
    return text != nullptr ? text : "";
}

// Reports whether the shaded texture provides the chosen source and alpha;
// the choice itself is applied per sample. A Color+Bump that auto chose for
// a bump deeper than the root does not warn about the root's.
void CheckShadedChoices(const InstanceRecord& record, bool autoSource, int32_t verbose) {
    if (verbose < 2) {
        return;
    }
    KVE_Instance* instance = record.instance;
    const ShadedChoice* source = FindSourceChoice(record.source);
    if (source == nullptr) {
        WarnSeparator();
        Warning("KVEsource out of range:: %d", record.source);
        WarnSeparator();
    } else if (source->attribute == kCombinedAttribute) {
        if (kve::IsLinked(instance, KVE_ATTR_COLOR) != 0) {
            Info("... source:: Color");
        } else {
            WarnBlock("KVEsource failed:: Color");
        }
        if (kve::IsLinked(instance, KVE_ATTR_BUMP) != 0) {
            Info("... source:: Bump");
        } else if (!autoSource) {
            WarnBlock("KVEsource failed:: Bump");
        }
    } else if (kve::IsLinked(instance, source->attribute) != 0) {
        Info("... source:: %s", source->name);
    } else {
        WarnSeparator();
        Warning("KVEsourcing failed.. %s", source->name);
        WarnSeparator();
    }

    const ShadedChoice* alpha = FindAlphaChoice(record.alpha);
    if (alpha == nullptr) {
        WarnSeparator();
        Warning("KVEalpha out of range:: %d", record.alpha);
        WarnSeparator();
    } else if (alpha->attribute == kCombinedAttribute) {
        // In the alpha table the combined marker means that no alpha is wanted, so there is no
        // link to test.
        Info(".... alpha:: none");
    } else if (kve::IsLinked(instance, alpha->attribute) != 0) {
        Info(".... alpha:: %s", alpha->name);
    } else {
        WarnSeparator();
        Warning("KVEsourcing alpha failed.. %s", alpha->name);
        WarnSeparator();
    }
}

// A texture that links a bump is meant to show it, and only Color+Bump hands
// the samples the bump sample size that a shader's bump needs; without a
// bump link Color+Bump would only cost an evaluation. Answers whether the
// source was auto.
bool ResolveAutoSource(InstanceRecord& record) {
    if (record.source != QUINTRELMR_SOURCE_AUTO) {
        return false;
    }
    // Overwriting the record lets later readers see a concrete source; the returned flag is then
    // the only trace that it was auto.
    record.source = kve::IsBumpLinked(record.instance) != 0 ? kSourceColorBump : kSourceColor;
    return true;
}

void WarnLoadFailed(const char* directory) {
    Warning("%s", kSeparator);
    Warning("KVE failed to load libraries");
    Warning("KVE components path failed:: %s", directory);
    Warning("%s", kSeparator);
}

bool LoadComponentsFrom(const char* directory) {
    if (KVE_LoadComponents(directory) != 0) {
        return true;
    }
    WarnLoadFailed(directory);
    return false;
}

void StartEngine(int32_t verbose) {
    if (KVE_Initialize() == 0) {
        WarnBlock("KVEngine failed to be initialized");
    } else if (verbose != 0) {
        Info("%s", kSeparator);
        Info("%s", kSeparator);
        Info("KVEngine initialized");
        if (verbose == 3) {
            Info("..... version:: %d", KVE_Version());
        }
    }

    // Directories are read only when the engine reports no components, so a set-up that finds them
    // in place skips both the loading and the catalogue rebuild.
    if (KVE_ComponentsLoaded() == 0) {
        const std::vector<ComponentDirectory> directories =
            ComponentDirectories(ShaderLibraryDirectory());
        bool loaded = false;
        for (const ComponentDirectory& directory : directories) {
            if (directory.role == DirectoryRole::kShipped) {
                // The call stands left of ||, so an earlier success cannot short-circuit it and
                // each shipped directory is tried. If the first loads and the second fails, loaded
                // stays true and no warning follows.
                loaded = KVE_LoadComponents(directory.path.c_str()) != 0 || loaded;
            }
        }
        // The two shipped directories stand in for each other.
        if (!loaded) {
            for (const ComponentDirectory& directory : directories) {
                if (directory.role == DirectoryRole::kShipped) {
                    WarnLoadFailed(directory.path.c_str());
                }
            }
        }
        // The other directories come later in the list, so the shipped
        // components win over others of the same names. The machine's and
        // the user's own may hold nothing; a named one is meant to.
        for (const ComponentDirectory& directory : directories) {
            if (directory.role == DirectoryRole::kWellKnown) {
                loaded = KVE_LoadComponents(directory.path.c_str()) != 0 || loaded;
            } else if (directory.role == DirectoryRole::kNamed) {
                loaded = LoadComponentsFrom(directory.path.c_str()) || loaded;
            }
        }
        if (loaded && verbose == 3) {
            Info("%s", kSeparator);
            Info("KVEcomponents loaded");
            Info("%s", kSeparator);
        }
        // Placed after both passes so that one rebuild follows all the loads; it runs even when
        // loaded is false.
        KVE_RebuildCatalogue();
    } else if (verbose != 0) {
        Info("%s", kSeparator);
        Info("Components already loaded.");
    }
}

// Stores the texture's kind in the record. The source is resolved for shaded textures only; for
// other kinds record.source keeps the value the parameter gave, auto included.
void ReportKind(InstanceRecord& record, int32_t verbose) {
    const int32_t kind = kve::GetTextureKind(record.instance);
    switch (kind) {
        case KVE_COLOR:
        case KVE_PERCENT:
        case KVE_BUMP:
            if (verbose > 1) {
                Info("..... type:: %s", KindName(kind));
            }
            record.kind = kind;
            break;
        case KVE_SHADED: {
            if (verbose > 1) {
                Info("..... type:: Shaded");
            }
            record.kind = KVE_SHADED;
            // Auto has to be replaced before the check, which looks record.source up as a concrete
            // choice.
            const bool autoSource = ResolveAutoSource(record);
            CheckShadedChoices(record, autoSource, verbose);
            break;
        }
        default:
            // Nothing loaded, or a kind the front end cannot sample.
            Info("KVEtexture not loaded");
            record.kind = KVE_NONE;
            break;
    }
}

// A convertTo of 0 asks for no conversion. Refusals and failures leave record.kind as it was, so
// the kind changes only after the engine has accepted the conversion.
void ConvertKind(InstanceRecord& record, int32_t convertTo, int32_t verbose) {
    if (convertTo == 0) {
        return;
    }
    if (record.kind == KVE_SHADED) {
        Info("%s", kSeparator);
        Info("KVEshade type cannot be converted !!");
        Info("%s", kSeparator);
    } else if (convertTo == record.kind) {
        Info("%s", kSeparator);
        Info("KVEtype convert same as original !!");
        Info("%s", kSeparator);
    } else if (kve::ConvertTo(record.instance, convertTo) != 0) {
        // The engine refuses kinds it cannot convert to (and says why at
        // verbosity 4), so only 1 to 3 get here.
        record.kind = convertTo;
        if (verbose != 0) {
            Info("...convert:: %s", KindName(convertTo));
        }
    } else {
        WarnBlock("KVEtype failed be converted !!");
    }
}

// The texture is evaluated at the point divided by the scale.
void ApplyScale(KVE_Instance* instance, const miVector& scale) {
    // Only the diagonal is set and the other entries stay zero, so there is no rotation, shear or
    // translation. A scale of 2 gives 0.5: a point at x = 4 is evaluated at x = 2, and the pattern
    // appears twice as large.
    float matrix[16] = {};
    matrix[0] = 1.0f / scale.x;
    matrix[5] = 1.0f / scale.y;
    matrix[10] = 1.0f / scale.z;
    matrix[15] = 1.0f;
    kve::SetTransform(instance, matrix);
}

// Steps that need the texture instance; returns false when set-up stops early.
bool LoadTexture(miState* state, const ParameterBlock* parameters, InstanceRecord& record,
                 const std::string& fileName, int32_t verbose) {
    // The engine instance goes straight into the record, so if a later step fails TearDownInstance
    // still finds and destroys it.
    record.instance = KVE_CreateInstance(WorkerCountSetting(), 2);
    if (record.instance == nullptr) {
        WarnBlock("KVEinstance failed to be created !!");
        return false;
    }
    if (verbose != 0) {
        Info("%s", kSeparator);
        Info("KVEinstance created");
    }

    if (kve::Load(record.instance, fileName.c_str()) == 0) {
        WarnBlock("KVEtexture failed to be loaded !!");
        return false;
    }
    if (verbose != 0) {
        Info("%s", kSeparator);
        Info("KVEtexture loaded:: %s", TextOrEmpty(kve::GetName(record.instance)));
    }

    // ConvertKind compares the wanted kind with the one ReportKind stores, so these two calls
    // cannot be swapped.
    ReportKind(record, verbose);
    ConvertKind(record, EvaluateParameter(state, &parameters->convertTo), verbose);
    ApplyScale(record.instance, EvaluateParameter(state, &parameters->scale));

    const int32_t tweakCount = kve::Tweak_Num(record.instance);
    if (verbose == 3) {
        PrintListing(record, tweakCount);
    }
    ApplyTweakOverrides(state, parameters, record, tweakCount);
    return true;
}

}  // namespace

// Engine callback, installed by SetUpInstance at verbosity 4. A null source or message prints as
// empty text.
void ReportEngineMessage(void* /*object*/, int32_t severity, const char* source,
                         const char* message) {
    Warning("KVEsource   :: %s", TextOrEmpty(source));
    Warning("KVEseverity :: %d", severity);
    Warning("KVEmessage  :: %s", TextOrEmpty(message));
    Warning("-----------------------");
}

void SetUpInstance(miState* state, ParameterBlock* parameters) {
    void** slot = UserPointerSlot(state);
    if (slot == nullptr) {
        // Without the slot no sample could find the instance.
        WarnBlock("KVEinstance has no user pointer !!");
        return;
    }
    // The allocator hands back raw memory, so the record is constructed in place below; that is
    // why TearDownInstance calls the destructor by hand before releasing the block.
    void* block = MemAllocate(kSourceName, __LINE__, sizeof(InstanceRecord));
    if (block == nullptr) {
        WarnBlock("KVEinstance record failed to be allocated !!");
        return;
    }
    auto* record = new (block) InstanceRecord{};
    *slot = record;

    // The record is already in the slot before the engine and texture steps that can fail, so
    // teardown finds it however far they get.
    const std::string fileName = EvaluateText(state, &parameters->fileName);
    record->source = EvaluateParameter(state, &parameters->source);
    record->alpha = EvaluateParameter(state, &parameters->alpha);
    // A bumpSize parameter of 5 is stored as 0.05.
    record->bumpSampleSize = EvaluateParameter(state, &parameters->bumpSize) * 0.01f;
    record->useShadingPoint = EvaluateParameter(state, &parameters->useShadingPoint);
    record->space = EvaluateParameter(state, &parameters->space);
    record->frame = EvaluateParameter(state, &parameters->frame);
    const int32_t verbose = EvaluateParameter(state, &parameters->verbose);
    // Kept in the record because ApplyTweakOverrides and TearDownInstance read the verbosity from
    // there.
    record->verbosity = verbose;

    // Installed ahead of StartEngine so that messages raised while the engine starts and loads
    // components are reported too. Levels 3 and 4 are both tested by equality, so 4 does not print
    // the extras of 3.
    if (verbose == 4) {
        KVE_SetErrorCallback(ReportEngineMessage);
    }
    StartEngine(verbose);
    LoadTexture(state, parameters, *record, fileName, verbose);
    if (verbose != 0) {
        Info("%s", kClosingLine);
    }
}

// An absent or empty slot means there is nothing to release. This also makes a second call do
// nothing, since the slot is cleared below.
void TearDownInstance(miState* state) {
    void** slot = UserPointerSlot(state);
    if (slot == nullptr || *slot == nullptr) {
        return;
    }
    auto* record = static_cast<InstanceRecord*>(*slot);
    if (record->instance != nullptr) {
        kve::Clear(record->instance);
        KVE_DestroyInstance(record->instance);
        record->instance = nullptr;
    }
    // The verbosity has to be read while the record is alive; after the destructor call below its
    // fields are gone.
    if (record->verbosity > 1) {
        Info("KVEinstance destroyed");
    }
    *slot = nullptr;
    record->~InstanceRecord();
    MemRelease(kSourceName, __LINE__, record);
}

}  // namespace frontend
