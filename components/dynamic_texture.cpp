/*
 * Runs a texture node whose values come from a plug-in component. Create builds the node and
 * Construct calls the library's create export; while that call runs, the plug-in attaches its
 * controls through AttachControl. Those controls then drive the input list, relinking, the
 * description shown for editing and the update call. The evaluation methods differ only in what
 * they take from EvaluateComponent, which turns to Finite when a channel is not a finite number.
 * The destructor undoes this in a fixed order and calls plug-in code only while the registry still
 * holds the library.
 */
#include "components/dynamic_texture.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

#include "components/component_library.h"
#include "components/component_log.h"
#include "components/component_registry.h"
#include "components/spline_value.h"
#include "model/control_description.h"
#include "model/document_binding.h"
#include "model/interface_description.h"
#include "model/sample_record.h"

// The plug-in reads the node's sample record in place.
static_assert(sizeof(SampleRecord) == sizeof(QMSampleRecord));
// Equal sizes alone would miss two members of the same size that changed places, so the members
// are also compared by offset. EvaluateComponent hands the plug-in a reinterpreted pointer to the
// current sample, with no conversion between the two layouts.
static_assert(offsetof(SampleRecord, point) == offsetof(QMSampleRecord, point));
static_assert(offsetof(SampleRecord, texturePoint) == offsetof(QMSampleRecord, texturePoint));
static_assert(offsetof(SampleRecord, normal) == offsetof(QMSampleRecord, normal));
static_assert(offsetof(SampleRecord, extraA) == offsetof(QMSampleRecord, extraA));
static_assert(offsetof(SampleRecord, extraB) == offsetof(QMSampleRecord, extraB));
static_assert(offsetof(SampleRecord, transform) == offsetof(QMSampleRecord, transform));
static_assert(offsetof(SampleRecord, frame) == offsetof(QMSampleRecord, frame));
static_assert(offsetof(SampleRecord, sampleSize) == offsetof(QMSampleRecord, sampleSize));
static_assert(offsetof(SampleRecord, incident) == offsetof(QMSampleRecord, incident));
static_assert(offsetof(SampleRecord, cameraDistance) == offsetof(QMSampleRecord, cameraDistance));
static_assert(offsetof(Transform, forward) == offsetof(QMTransform, forward));
static_assert(offsetof(Transform, inverse) == offsetof(QMTransform, inverse));
static_assert(offsetof(Transform, stamp) == offsetof(QMTransform, stamp));
static_assert(sizeof(Vec3) == sizeof(QMVec3));
static_assert(sizeof(ColorRGB) == sizeof(QMColor));

namespace {

// Longest name taken from a plug-in: longer ones would not fit a file line.
constexpr size_t kMaxNameLength = 255;

// Gives the word for the message source only. Any other type yields an empty word, and the source
// then ends in " ()".
const char* TypeWord(int32_t type) {
    switch (type) {
        case KVE_COLOR:
            return "color";
        case KVE_PERCENT:
            return "percent";
        case KVE_BUMP:
            return "bump";
        default:
            return "";
    }
}

// The type in the plug-in's own numbering, as its create export expects it. Whatever is neither
// colour nor bump is asked for as percent.
int32_t OutputCode(int32_t type) {
    switch (type) {
        case KVE_COLOR:
            return QM_OUTPUT_COLOR;
        case KVE_BUMP:
            return QM_OUTPUT_BUMP;
        default:
            return QM_OUTPUT_PERCENT;
    }
}

// A name a plug-in returned, or nothing when it is null or too long.
std::string BoundedName(const char* name) {
    // The scan stops after 256 bytes, so a name without an end is not followed further. A name of
    // 255 characters is taken, one of 256 is refused.
    if (name == nullptr || strnlen(name, kMaxNameLength + 1) > kMaxNameLength) {
        return {};
    }
    return name;
}

// Moves one holder from the old producer to the new one. True also when there was nothing to move,
// so RedirectLinks can call it for every holder; false only when the new link failed.
bool Relink(DataFlow* holder, HookupServer* newProducer, HookupServer* oldProducer,
            HookupServer* context) {
    // A null old producer is ruled out first, as it would otherwise match a holder that has no
    // link server.
    if (oldProducer == nullptr || holder->GetLinkServer() != oldProducer) {
        return true;
    }
    // Read before Link changes the holder: the new producer is asked for the same output, and the
    // way back needs the id too.
    const int32_t id = holder->GetLinkId();
    // Both the status and the link itself must be good; a status of 0 that leaves the holder
    // unlinked counts as a failure.
    if (holder->Link(newProducer, id, context) == 0 && holder->IsLinked()) {
        return true;
    }
    // Asks for the former link again, so that a refused change does not leave the input cut off.
    holder->Link(oldProducer, id, context);
    return false;
}

bool IsConvertibleKind(int32_t kind) {
    return kind == kValueColor || kind == kValuePercent || kind == kValueBump;
}

}  // namespace

// Only stores its arguments. All that can fail is left to Construct, and instance_ stays null
// until then, which tells the destructor that there is nothing to delete.
T_DynamicTexture::T_DynamicTexture(ComponentLibrary* library, int32_t pluginClassIndex,
                                   int32_t pluginComponentIndex, int32_t type)
    : QMTexture(type, kSourceTexture),
      library_(library),
      pluginClassIndex_(pluginClassIndex),
      pluginComponentIndex_(pluginComponentIndex) {}

// Works in two steps, so that a failure in Construct meets a complete object and the ordinary
// destructor can clean up after it.
std::unique_ptr<T_DynamicTexture> T_DynamicTexture::Create(ComponentLibrary* library,
                                                           int32_t pluginClassIndex,
                                                           int32_t pluginComponentIndex,
                                                           int32_t type, int32_t fresh) {
    if (library == nullptr || !library->IsLoaded()) {
        return nullptr;
    }
    std::unique_ptr<T_DynamicTexture> node(
        new (std::nothrow) T_DynamicTexture(library, pluginClassIndex, pluginComponentIndex, type));
    if (node == nullptr || !node->Construct(fresh)) {
        return nullptr;  // the destructor deleted whatever instance was made
    }
    return node;
}

// Builds the message source, makes the instance and fetches the exports used later. It returns
// false at the first one missing; if the instance exists by then, it stays in instance_ for the
// destructor.
bool T_DynamicTexture::Construct(int32_t fresh) {
    // The source is needed by the attach messages of the create export.
    std::string source = "Component  ";
    // The two name exports are optional: without one, its part of the source stays empty. A
    // percent node of class "Noise" and component "Perlin" gets "Component  Noise - Perlin
    // (percent)".
    if (auto className =
            reinterpret_cast<QMComp_GetClassName_Fn>(library_->FindExport("QMComp_GetClassName"))) {
        source += BoundedName(className(pluginClassIndex_));
    }
    source += " - ";
    if (auto componentName = reinterpret_cast<QMComp_GetComponentName_Fn>(
            library_->FindExport("QMComp_GetComponentName"))) {
        source += BoundedName(componentName(pluginClassIndex_, pluginComponentIndex_));
    }
    source += " (";
    source += TypeWord(Type());
    source += ")";
    messageSource_ = std::move(source);

    auto create =
        reinterpret_cast<QMComp_CreateComponent_Fn>(library_->FindExport("QMComp_CreateComponent"));
    if (create == nullptr) {
        return false;
    }
    // The plug-in gets this node's address as an opaque handle and may call back with it before
    // create returns; during those calls instance_ is still null. The cast goes through void*, so
    // the handle must be turned back into a T_DynamicTexture and not into one of its bases.
    instance_ = create(pluginClassIndex_, pluginComponentIndex_, OutputCode(Type()),
                       reinterpret_cast<QMNode>(static_cast<void*>(this)), fresh);
    if (instance_ == nullptr) {
        return false;
    }
    // These pointers are kept so that later calls need no lookup. ControlsChanged and
    // EvaluateComponent call theirs without a null test, which is why a node lacking one is
    // refused here.
    update_ = reinterpret_cast<QMComp_Update_Fn>(library_->FindExport("QMComp_Update"));
    if (update_ == nullptr) {
        return false;
    }
    copyComponent_ =
        reinterpret_cast<QMComp_CopyComponent_Fn>(library_->FindExport("QMComp_CopyComponent"));
    if (copyComponent_ == nullptr) {
        return false;
    }
    evaluate_ = reinterpret_cast<QMComp_Evaluate_Fn>(library_->FindExport("QMComp_Evaluate"));
    return evaluate_ != nullptr;
}

T_DynamicTexture::~T_DynamicTexture() {
    // Links are cut first, while the instance and the control storage still exist. Controls
    // without a holder have no link to cut.
    for (auto& control : controls_) {
        if (control->holder != nullptr) {
            control->holder->Unlink();
        }
    }
    // After process-end destruction the library is gone with its registry;
    // its code must not be called any more.
    ComponentRegistry* registry = ComponentRegistry::Existing();
    // library_ may point to a destroyed object at this moment, so nothing is called through it
    // until the registry has confirmed that it still holds it.
    const bool libraryAlive = registry != nullptr && registry->HoldsLibrary(library_);
    if (instance_ != nullptr && libraryAlive) {
        if (auto remove = reinterpret_cast<QMComp_DeleteComponent_Fn>(
                library_->FindExport("QMComp_DeleteComponent"))) {
            remove(instance_);
        }
        instance_ = nullptr;
    }
    // Cleared after the plug-in's delete call, because the plug-in was given handles to this
    // storage and may use them until then.
    controls_.clear();
    spline_.reset();
    if (libraryAlive) {
        // Comes after the last call into the library: once its use is given back, a rebuild is no
        // longer held off by this node. The catalogue's indexes are used here, not the plug-in's.
        registry->ReleaseNodeLibrary(ClassIndex(), ComponentIndex());
    }
    // The information holders go with the members, after this body.
}

// Checks the request, then stores the control and returns the handle by which the plug-in names it
// from then on. Each refusal leaves the list of controls as it was.
void* T_DynamicTexture::AttachControl(int32_t kind, const char* name, int32_t layoutId,
                                      bool descriptionFlag, uint32_t flags, bool linkable,
                                      bool fixedKind) {
    if (name == nullptr) {
        PostMessage(0, "Attempt to attach a control with a NULL control name");
        return nullptr;
    }
    if (strnlen(name, kMaxNameLength + 1) > kMaxNameLength) {
        PostMessage(0, "Attempt to attach a control with a control name longer than " +
                           std::to_string(kMaxNameLength) + " characters");
        return nullptr;
    }
    try {
        // Blanks are replaced before the duplicate test, so "Grid Size" and "Grid_Size" count as
        // the same name.
        std::string stored = name;
        for (char& c : stored) {
            if (c == ' ') {
                c = '_';
            }
        }
        if (FindControl(stored) != nullptr) {
            PostMessage(0, "Duplicate control name - \"" + stored + "\"");
            return nullptr;
        }
        // A negative layout ID means none, and several controls may have it; IDs from 0 up must be
        // unique within the node.
        if (layoutId >= 0) {
            for (const auto& control : controls_) {
                if (control->layoutId == layoutId) {
                    PostMessage(0, "Duplicate layout ID - " + std::to_string(layoutId));
                    return nullptr;
                }
            }
        }
        auto control = std::make_unique<ComponentControl>();
        control->name = std::move(stored);
        control->kind = kind;
        control->layoutId = layoutId;
        // A spline control is never linkable, whatever the plug-in asks for.
        control->linkable = kind == kValueSpline ? false : linkable;
        // Only colour, percent and bump can be converted into each other, so for other kinds the
        // kind is fixed regardless of the argument.
        control->fixedKind = IsConvertibleKind(kind) ? fixedKind : true;
        control->descriptionFlag = descriptionFlag;
        control->flags = flags;
        // A node has at most one spline: the first spline control creates it and later ones are
        // given the same object.
        if (kind == kValueSpline && spline_ == nullptr) {
            spline_ = std::make_unique<SplineValue>();
        }
        if (!MakeControlStorage(control.get(), spline_.get())) {
            return nullptr;
        }
        // Taken before the move, after which control is null.
        void* handle = control->handle;
        controls_.push_back(std::move(control));
        return handle;
    } catch (const std::bad_alloc&) {
        // The plug-in is the caller here, by way of the attach callbacks, so running out of memory
        // is answered with null and not with an exception through its frames.
        return nullptr;
    }
}

// Handles are only compared, not followed, so one that belongs to another node simply finds
// nothing.
ComponentControl* T_DynamicTexture::FindControl(const void* handle) {
    if (handle == nullptr) {
        return nullptr;
    }
    for (auto& control : controls_) {
        if (control->handle == handle) {
            return control.get();
        }
    }
    return nullptr;
}

// The name must be in its stored form: "Grid_Size" can match, "Grid Size" cannot.
ComponentControl* T_DynamicTexture::FindControl(const std::string& name) {
    for (auto& control : controls_) {
        if (control->name == name) {
            return control.get();
        }
    }
    return nullptr;
}

void T_DynamicTexture::PostMessage(int32_t severity, const std::string& text) const {
    ComponentLog(severity, messageSource_, text);
}

// Replaces the source kind set by the constructor and hides the transforms, so DescribeControls
// leaves out the entries of QMTexture.
void T_DynamicTexture::MakeGenerator() {
    SetSource(kSourceGenerator);
    transformsShown_ = false;
}

void T_DynamicTexture::MakeTrigger() {
    SetSource(kSourceTrigger);
    transformsShown_ = false;
}

// The caller owns the list. An empty list means no linked inputs; null means that it could not be
// built.
NodeList* T_DynamicTexture::ListInputNodes() {
    auto* list = new (std::nothrow) NodeList;
    if (list == nullptr) {
        return nullptr;
    }
    for (const auto& control : controls_) {
        // Every linked kind counts, not only colour, percent and bump: a
        // float read from a bump node is an input too, and a copy that left
        // its producer out of the document would lose the link.
        if (control->holder == nullptr) {
            continue;
        }
        HookupServer* producer = control->holder->GetLinkServer();
        // A partial list would pass for a complete one, so it is dropped as a whole.
        if (producer != nullptr && !list->Append(producer)) {
            delete list;
            return nullptr;
        }
    }
    list->Rewind();
    return list;
}

// The float output belongs to bump nodes: a colour or percent node offers none, and
// MakeHookup_Float applies the same test.
InterfaceList* T_DynamicTexture::ListInterfaces_Float(HookupServer* context) {
    return OffersOutput(KVE_BUMP) ? QMTexture::ListInterfaces_Float(context) : nullptr;
}

Hookup_DF* T_DynamicTexture::MakeHookup_Float(DataFlow* consumer, int32_t id,
                                              HookupServer* context) {
    return OffersOutput(KVE_BUMP) ? QMTexture::MakeHookup_Float(consumer, id, context) : nullptr;
}

InterfaceList* T_DynamicTexture::ListInterfaces_Color(HookupServer* context) {
    return OffersOutput(KVE_COLOR) ? QMTexture::ListInterfaces_Color(context) : nullptr;
}

Hookup_DF* T_DynamicTexture::MakeHookup_Color(DataFlow* consumer, int32_t id,
                                              HookupServer* context) {
    Hookup_DF* made =
        OffersOutput(KVE_COLOR) ? QMTexture::MakeHookup_Color(consumer, id, context) : nullptr;
    // The mark lets ReadUnitColor evaluate this node without the virtual calls. ReadUnitColor
    // casts the node behind a marked output to T_DynamicTexture, so an output of another node
    // class must not carry it.
    if (made != nullptr) {
        // QMTexture makes its colour output a Hookup_Color_Texture.
        static_cast<Hookup_Color_Texture*>(made)->MarkDirect();
    }
    return made;
}

InterfaceList* T_DynamicTexture::ListInterfaces_Percent(HookupServer* context) {
    return OffersOutput(KVE_PERCENT) ? QMTexture::ListInterfaces_Percent(context) : nullptr;
}

Hookup_DF* T_DynamicTexture::MakeHookup_Percent(DataFlow* consumer, int32_t id,
                                                HookupServer* context) {
    Hookup_DF* made =
        OffersOutput(KVE_PERCENT) ? QMTexture::MakeHookup_Percent(consumer, id, context) : nullptr;
    // The same mark for ReadPercent, with the same condition on the node's class.
    if (made != nullptr) {
        // QMTexture makes its percent output a Hookup_Percent_Texture.
        static_cast<Hookup_Percent_Texture*>(made)->MarkDirect();
    }
    return made;
}

InterfaceList* T_DynamicTexture::ListInterfaces_Point(HookupServer*) {
    return nullptr;
}

Hookup_DF* T_DynamicTexture::MakeHookup_Point(DataFlow*, int32_t, HookupServer*) {
    return nullptr;
}

int32_t T_DynamicTexture::BindDocument(ZephNode* document) {
    const DocumentBinding bindings[] = {{&xGrids, "XGrids"}, {&yGrids, "YGrids"}};
    return BindToDocument(*this, document, bindings);
}

// Stops with 1 at the first control that refuses the new producer. Controls before it stay on the
// new producer, and those after it are not touched.
int32_t T_DynamicTexture::RedirectLinks(HookupServer* newProducer, HookupServer* oldProducer) {
    for (auto& control : controls_) {
        if (control->holder != nullptr &&
            !Relink(control->holder.get(), newProducer, oldProducer, LinkContext())) {
            return 1;
        }
    }
    return 0;
}

// A NaN would spread through every node that reads this one and render as
// black without a word, so it stops here.
ColorRGB T_DynamicTexture::Finite(QMColor result) {
    // exchange returns the former value, so just one caller sees false and reports, even when
    // clones on several threads get here together. Relaxed order is enough because the flag guards
    // no other data.
    if (!nonFiniteReported_->exchange(true, std::memory_order_relaxed)) {
        PostMessage(QM_SEVERITY_WARNING,
                    "Evaluate returned a value that is not a finite number; it reads as 0");
    }
    // Each channel is judged alone: (NaN, 0.5, infinity) becomes (0, 0.5, 0).
    const auto finite = [](float value) { return std::isfinite(value) ? value : 0.0f; };
    return ColorRGB{finite(result.r), finite(result.g), finite(result.b)};
}

// The plug-in answers on the 0 to 1 scale, so the result is converted here; EvaluateUnitColor
// passes it on unconverted.
ColorRGB T_DynamicTexture::EvaluateColor(SampleRecord* sample) {
    return UnitToColor(EvaluateComponent(sample));
}

ColorRGB T_DynamicTexture::EvaluateUnitColor(SampleRecord* sample) {
    return EvaluateComponent(sample);
}

// A single value travels in the red channel of the plug-in's answer; green and blue are ignored.
// EvaluateBump reads it the same way.
float T_DynamicTexture::EvaluatePercent(SampleRecord* sample) {
    return EvaluateComponent(sample).red;
}

float T_DynamicTexture::EvaluateBump(SampleRecord* sample) {
    return EvaluateComponent(sample).red;
}

float T_DynamicTexture::EvaluateSamplePercent(SampleRecord* sample) {
    return EvaluatePercent(sample);
}

// AttachControl keeps names unique, so the first match settles the answer. An "Input" of another
// kind, or one without a holder, counts as not linked.
bool T_DynamicTexture::IsInputLinked() {
    for (const auto& control : controls_) {
        if (control->name == "Input" && control->kind == kValuePercent &&
            control->holder != nullptr) {
            return control->holder->IsLinked();
        }
    }
    return false;
}

// Passes a fresh record, since a null sample would make EvaluateComponent use the current one.
float T_DynamicTexture::EvaluateRestPercent() {
    SampleRecord rest;
    return EvaluatePercent(&rest);
}

void T_DynamicTexture::RemapSplineAxis(float a1, float a2, float b1, float b2) {
    if (spline_ == nullptr) {
        return;
    }
    // The axis bounds are whole numbers; a value outside the range of one
    // is taken at the nearer end rather than converted out of range.
    auto whole = [](float value) -> uint32_t {
        // Written as a negated comparison so that NaN, for which every comparison is false, also
        // gives 0.
        if (!(value > 0.0f)) {
            return 0;
        }
        // 4294967040 is 2^32 - 256, the largest float below 2^32. Thus 3.7 becomes 3, and 5e9
        // becomes 4294967040.
        return value >= 4294967040.0f ? 4294967040u : static_cast<uint32_t>(value);
    };
    spline_->Remap(whole(a1), whole(a2), whole(b1), whole(b2));
}

// The passed description is deleted even when the method then fails, so the caller must not use it
// again; it owns the one returned.
ControlDescription* T_DynamicTexture::DescribeControls(ControlDescription* description) {
    delete description;
    try {
        std::string name;
        if (ComponentRegistry* registry = ComponentRegistry::Existing()) {
            name = registry->ComponentName(ClassIndex(), ComponentIndex()).value_or("");
        }
        std::unique_ptr<ControlDescription> made = std::make_unique<ControlDescription>(
            std::move(name), static_cast<InterfaceServer*>(this), static_cast<HookupServer*>(this));
        // The entries of QMTexture go in before the controls, so a control's position in controls_
        // need not be its entry index.
        if (transformsShown_) {
            // Takes the description and deletes it when it fails.
            made.reset(QMTexture::DescribeControls(made.release()));
            if (made == nullptr) {
                return nullptr;
            }
        }
        for (const auto& control : controls_) {
            ControlDescriptionEntry entry;
            entry.name = control->name;
            entry.handle = control->handle;
            entry.kind = control->kind;
            entry.layoutId = control->layoutId;
            entry.linkable = control->linkable;
            entry.descriptionFlag = control->descriptionFlag;
            entry.enabled = control->enabled;
            entry.minimum = control->minimum;
            entry.maximum = control->maximum;
            entry.flags = control->flags;
            // On failure the unfinished description is deleted with made.
            if (!made->AddEntry(entry)) {
                return nullptr;
            }
        }
        return made.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Without a description, or without an entry at entryIndex, the plug-in is still called, with a
// null control.
int32_t T_DynamicTexture::ControlsChanged(ControlDescription* description, int32_t entryIndex) {
    ControlDescriptionEntry* changed =
        description != nullptr ? description->Entry(entryIndex) : nullptr;
    // Must come before the loop below, because the plug-in may enable or disable controls during
    // this call.
    update_(instance_, static_cast<QMControl>(changed != nullptr ? changed->handle : nullptr));
    if (description == nullptr) {
        return 0;
    }
    // Entries are matched by handle, not by position. An entry whose handle belongs to no control
    // keeps its flag.
    for (const auto& control : controls_) {
        for (int32_t i = 0; i < description->EntryCount(); ++i) {
            ControlDescriptionEntry* entry = description->Entry(i);
            if (entry->handle == control->handle) {
                entry->enabled = control->enabled;
            }
        }
    }
    return 0;
}
