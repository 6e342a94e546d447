/*
 * Plays the engine's part for component libraries under test: it loads a library, hands it
 * callbacks by name and keeps the nodes and controls those callbacks act on. Library resolves the
 * exports and passes Lookup to the plug-in; Instance then creates a component against its own
 * node, and the attach callbacks fill that node's control list. Later changes are written to a
 * control and announced through the update export, and an evaluation fills the node's sample
 * before calling the plug-in, whose value callbacks read the same node. Misuse goes into one log
 * shared by every library and instance, as are the served version and the creation flag.
 */
#include "tests/plugins/mock_host.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <tuple>

namespace mock {
namespace {

HostLog hostLog;
// The highest version that "VersionCheck" accepts. The other lookups do not consult it.
int32_t servedVersion = QM_INTERFACE_VERSION;
// Attach and role callbacks are legal only while a component is created.
bool creating = false;

// A handle is simply the object's address, with no table behind it, so a node or control must stay
// where it is for as long as a plug-in holds its handle.
QMNode AsHandle(Node* node) {
    return reinterpret_cast<QMNode>(node);
}
Node* AsNode(QMNode node) {
    return reinterpret_cast<Node*>(node);
}
Control* AsControl(QMControl control) {
    return reinterpret_cast<Control*>(control);
}
QMControl AsHandle(Control* control) {
    return reinterpret_cast<QMControl>(control);
}

void Violation(std::string what) {
    hostLog.violations.push_back(std::move(what));
}

// Compares addresses without reading through the handle, so a null handle or one from another node
// is just reported as not owned.
bool Owns(Node* node, Control* control) {
    for (Control& c : node->controls) {
        if (&c == control) {
            return true;
        }
    }
    return false;
}

// A value callback on a control: the handle must be a control and the
// linkable flag the one it was attached with.
Control* Checked(QMControl handle, QMBool linkable, const char* callback) {
    // Only a null handle stops the call. A wrong linkable flag is logged, but the control is still
    // returned and the callback carries on with it.
    Control* control = AsControl(handle);
    if (control == nullptr) {
        Violation(std::string(callback) + " on a null control");
        return nullptr;
    }
    if ((linkable != 0) != control->linkable) {
        Violation(std::string(callback) + " with the wrong linkable flag on " + control->name);
    }
    return control;
}

QMColor Linked(const Control& control) {
    // The producer runs again at each read, on whatever the node's sample holds at that moment, so
    // the sample must be filled before a linked value is read.
    return control.link(control.node->sample);
}

void PostMessage(QMNode node, int32_t severity, const char* text) {
    // A null text is kept as an empty message, since a string cannot be built from null.
    AsNode(node)->messages.emplace_back(severity, text ? text : "");
}
void RoleCall(QMNode node, int32_t source, const char* callback) {
    if (!creating) {
        Violation(std::string(callback) + " outside QMComp_CreateComponent");
    }
    Node* n = AsNode(node);
    // Any role call hides the transforms, even one made outside creation, which is logged but
    // still takes effect. Source 0 means that the node keeps the source it had.
    n->transformsShown = false;
    if (source != 0) {
        n->source = source;
    }
}
void DisableTransforms(QMNode node) {
    RoleCall(node, 0, "CB_QMComp_DisableTransforms");
}
void MakeGenerator(QMNode node) {
    RoleCall(node, 3, "CB_QMComp_MakeGenerator");
}
void MakeTrigger(QMNode node) {
    RoleCall(node, 4, "CB_QMComp_MakeTrigger");
}

int32_t IsLinked(QMControl handle) {
    Control* control = Checked(handle, 1, "CB_QMControl_IsLinked");
    return control && control->link ? 1 : 0;
}
void TieOnConvert(QMNode node, QMControl handle, const char* name) {
    // A control that belongs to another node is ignored without a violation, and so is a null
    // name.
    if (Owns(AsNode(node), AsControl(handle)) && name) {
        AsControl(handle)->convertNames.emplace_back(name);
    }
}
void SetEnable(QMNode node, QMControl handle, QMBool enabled) {
    if (Owns(AsNode(node), AsControl(handle))) {
        AsControl(handle)->enabled = enabled != 0;
    }
}

// Adds a control to the node and returns its handle, or null with a message on the node when the
// name is null or clashes. An attach outside creation is logged but still carried out. The clash
// checks run before the spline case, so they apply to splines too.
QMControl Attach(QMNode handle, int32_t kind, const char* name, int32_t layoutId,
                 QMBool descriptionFlag, uint32_t flags, QMBool linkable, QMBool fixedKind) {
    Node* node = AsNode(handle);
    if (!creating) {
        Violation(std::string("attach outside QMComp_CreateComponent: ") + (name ? name : "null"));
    }
    if (name == nullptr) {
        node->messages.emplace_back(0, "Attempt to attach a control with a NULL control name");
        return nullptr;
    }
    // Names are stored with underscores for spaces: "Noise Size" becomes "Noise_Size". The
    // duplicate check uses the stored form, so attaching both spellings to one node is a clash.
    std::string stored(name);
    for (char& c : stored) {
        if (c == ' ') {
            c = '_';
        }
    }
    for (const Control& c : node->controls) {
        if (c.name == stored) {
            node->messages.emplace_back(0, "Duplicate control name - \"" + stored + "\"");
            return nullptr;
        }
        // Negative layout IDs are exempt, so several controls may all pass -1, while a second
        // control with ID 5 is refused.
        if (layoutId >= 0 && c.layoutId == layoutId) {
            node->messages.emplace_back(0, "Duplicate layout ID - " + std::to_string(layoutId));
            return nullptr;
        }
    }
    // A second spline under a new name gets the first one's handle, and its own name, layout ID
    // and flags are dropped. Under the same name it has already been refused above as a duplicate.
    if (kind == QM_KIND_SPLINE) {
        node->hasSpline = true;
        for (Control& c : node->controls) {
            if (c.kind == QM_KIND_SPLINE) {
                return AsHandle(&c);  // one spline per node
            }
        }
    }
    // The address of this element becomes the plug-in's handle, so the container must not move its
    // elements when later controls are added.
    Control& control = node->controls.emplace_back();
    control.node = node;
    control.name = stored;
    control.kind = kind;
    control.layoutId = layoutId;
    control.descriptionFlag = descriptionFlag != 0;
    control.flags = flags;
    control.linkable = linkable != 0;
    control.fixedKind = fixedKind != 0;
    if (kind == QM_KIND_PERCENT && control.linkable) {
        control.number = 0.5f;  // a new percent holder reads 0.5
    }
    return AsHandle(&control);
}

// The seven-argument form lets the plug-in choose fixedKind. Both macros exist to bind a kind to a
// function with the exact signature that the plug-in calls through.
#define MOCK_ATTACH7(fn, kind)                                                              \
    QMControl fn(QMNode node, const char* name, int32_t layoutId, QMBool description,       \
                 uint32_t flags, QMBool linkable, QMBool fixedKind) {                       \
        return Attach(node, kind, name, layoutId, description, flags, linkable, fixedKind); \
    }
// These kinds have no fixedKind argument in their callback, so it is always passed as 1.
#define MOCK_ATTACH6(fn, kind)                                                        \
    QMControl fn(QMNode node, const char* name, int32_t layoutId, QMBool description, \
                 uint32_t flags, QMBool linkable) {                                   \
        return Attach(node, kind, name, layoutId, description, flags, linkable, 1);   \
    }
MOCK_ATTACH7(AttachColor, QM_KIND_COLOR)
MOCK_ATTACH7(AttachPercent, QM_KIND_PERCENT)
MOCK_ATTACH7(AttachBump, QM_KIND_BUMP)
MOCK_ATTACH6(AttachFloat, QM_KIND_FLOAT)
MOCK_ATTACH6(AttachInt, QM_KIND_INT)
MOCK_ATTACH6(AttachBool, QM_KIND_BOOL)
MOCK_ATTACH6(AttachString, QM_KIND_STRING)
MOCK_ATTACH6(AttachMapping, QM_KIND_MAPPING)
MOCK_ATTACH6(AttachSampling, QM_KIND_SAMPLING)
QMControl AttachSpline(QMNode node, const char* name, int32_t layoutId, QMBool description,
                       uint32_t flags) {
    // The spline callback takes neither a linkable nor a fixedKind argument, so the control is
    // attached as not linkable and of fixed kind.
    return Attach(node, QM_KIND_SPLINE, name, layoutId, description, flags, 0, 1);
}

QMColor GetColor(QMControl handle, QMBool linkable) {
    Control* c = Checked(handle, linkable, "CB_QMControl_Get_Color");
    if (c == nullptr) {
        return {0.0f, 0.0f, 0.0f};
    }
    // A link takes precedence over the stored colour. The setters ignore writes while a link is
    // present, so the value stored before linking stays untouched underneath.
    return c->link ? Linked(*c) : c->color;
}
void SetColor(QMControl handle, QMBool linkable, const QMColor* value) {
    Control* c = Checked(handle, linkable, "CB_QMControl_Set_Color");
    if (c && value && !c->link) {
        c->color = *value;
    }
}
float GetPercent(QMControl handle, QMBool linkable) {
    Control* c = Checked(handle, linkable, "CB_QMControl_Get_Percent");
    if (c == nullptr) {
        return 0.0f;
    }
    // Producers return colours, so a scalar control takes the red channel: a linked {0.4, 0.3,
    // 0.2} reads as 0.4. Unlike a stored percent, this value is not clamped.
    return c->link ? Linked(*c).r : c->number;
}
void SetPercent(QMControl handle, QMBool linkable, const float* value) {
    Control* c = Checked(handle, linkable, "CB_QMControl_Set_Percent");
    if (c && value && !c->link) {
        // Only a linkable percent is held to 0 to 1: writing 1.7 stores 1.0 there, but stays 1.7
        // on a control that is not linkable.
        c->number = c->linkable ? std::min(1.0f, std::max(0.0f, *value)) : *value;
    }
}
float GetFloat(QMControl handle, QMBool linkable) {
    Control* c = Checked(handle, linkable, "CB_QMControl_Get_Float");
    if (c == nullptr) {
        return 0.0f;
    }
    return c->link ? Linked(*c).r : c->number;
}
int32_t GetInt(QMControl handle, QMBool linkable) {
    Control* c = Checked(handle, linkable, "CB_QMControl_Get_Int");
    if (c == nullptr) {
        return 0;
    }
    // The cast drops the fraction toward zero, so a linked red of 2.9 reads as 2.
    return c->link ? static_cast<int32_t>(Linked(*c).r) : c->integer;
}
// One entry point for the 32-bit setters, as in the engine.
void SetValue32(QMControl handle, QMBool linkable, const void* value) {
    Control* c = Checked(handle, linkable, "CB_QMControl_Set_Value32");
    if (c == nullptr || value == nullptr || c->link) {
        return;
    }
    // The kind decides which field receives the four bytes, and it must match the getter: GetFloat
    // reads number, which serves float and bump, while GetInt reads integer, which serves int,
    // mapping and sampling.
    if (c->kind == QM_KIND_FLOAT || c->kind == QM_KIND_BUMP) {
        std::memcpy(&c->number, value, 4);
    } else {
        std::memcpy(&c->integer, value, 4);
    }
}
QMBool GetBool(QMControl handle, QMBool linkable) {
    Control* c = Checked(handle, linkable, "CB_QMControl_Get_Bool");
    if (c == nullptr) {
        return 0;
    }
    // Any red value other than exactly zero counts as true, so 0.1 reads as 1.
    return c->link ? (Linked(*c).r != 0.0f) : c->boolean;
}
void SetBool(QMControl handle, QMBool linkable, const QMBool* value) {
    Control* c = Checked(handle, linkable, "CB_QMControl_Set_Bool");
    if (c && value && !c->link) {
        c->boolean = *value;
    }
}
char* GetString(QMControl handle, QMBool linkable) {
    Control* c = Checked(handle, linkable, "CB_QMControl_Get_String");
    if (c == nullptr) {
        return nullptr;
    }
    // The caller gets its own copy and must hand it back through RelString. The extra byte holds
    // the terminator, so "abc" takes 4 bytes and an empty text still gives a valid one-byte
    // string. A link has no effect on strings.
    char* copy = static_cast<char*>(std::malloc(c->text.size() + 1));
    if (copy) {
        std::memcpy(copy, c->text.c_str(), c->text.size() + 1);
    }
    return copy;
}
void RelString(char* text) {
    // Must stay paired with the malloc in GetString. A null pointer is accepted, so a failed get
    // can be released too.
    std::free(text);
}
void SetString(QMControl handle, QMBool linkable, const char* text) {
    Control* c = Checked(handle, linkable, "CB_QMControl_Set_String");
    if (c && text && !c->link) {
        c->text = text;
    }
}
void SetFloatRange(QMNode node, QMControl handle, const float* minimum, const float* maximum) {
    if (Owns(AsNode(node), AsControl(handle)) && minimum && maximum) {
        AsControl(handle)->minimum = *minimum;
        AsControl(handle)->maximum = *maximum;
    }
}
void SetIntRange(QMNode node, QMControl handle, const int32_t* minimum, const int32_t* maximum) {
    if (Owns(AsNode(node), AsControl(handle)) && minimum && maximum) {
        // Integer ranges share the float fields of the other kinds, so a limit beyond 2^24 may be
        // rounded: 16777217 becomes 16777216.
        AsControl(handle)->minimum = static_cast<float>(*minimum);
        AsControl(handle)->maximum = static_cast<float>(*maximum);
    }
}
float GetSpline(QMControl handle, float position) {
    Control* c = AsControl(handle);
    // This callback has no linkable flag, so it cannot go through Checked and tests the handle
    // itself. A wrong control yields 0.5 with a violation, and a node without a spline function
    // yields 0.5 with none.
    if (c == nullptr || c->kind != QM_KIND_SPLINE) {
        Violation("CB_QMControl_Get_Spline on a control that is not a spline");
        return 0.5f;
    }
    return c->node->spline ? c->node->spline(position) : 0.5f;
}
float GetFrameNumber(QMNode node) {
    // The info callbacks read the node's fields, not the sample. Instance::Evaluate copies those
    // fields into the sample first, so a plug-in sees the same frame, sample size, incident and
    // camera distance by either route.
    return AsNode(node)->frame;
}
float GetSampleSize(QMNode node) {
    return AsNode(node)->sampleSize;
}
QMVec3 GetIncident(QMNode node) {
    return AsNode(node)->incident;
}
float GetCameraDistNorm(QMNode node) {
    return AsNode(node)->cameraDistance;
}
int32_t GetXGrids(QMNode node) {
    return AsNode(node)->xGrids;
}
int32_t GetYGrids(QMNode node) {
    return AsNode(node)->yGrids;
}

template <typename F>
void* Entry(F* function) {
    // The pointer's bytes are copied because C++ does not guarantee a cast between function and
    // object pointers. The assertion stops the build where their sizes differ.
    void* p = nullptr;
    static_assert(sizeof(function) == sizeof(p));
    std::memcpy(&p, &function, sizeof p);
    return p;
}

}  // namespace

Control* Node::Find(std::string_view name) {
    for (Control& c : controls) {
        // The match is exact and against the stored name, so callers must write underscores where
        // the plug-in attached a name with spaces.
        if (c.name == name) {
            return &c;
        }
    }
    return nullptr;
}

HostLog& Log() {
    return hostLog;
}
void ClearLog() {
    // The log is emptied in place, so a reference obtained earlier from Log() stays valid and sees
    // the cleared contents.
    hostLog = HostLog{};
}

// Returns a reference so that a test can pose as an older engine. The setting outlasts the test,
// so whoever changes it must put it back.
int32_t& ServedVersion() {
    return servedVersion;
}

// Answers a plug-in's request for a callback with its address, or with null after noting the name
// in the log. A null name is treated as empty and ends up there as well.
void* Lookup(const char* name, int32_t interfaceVersion) {
    const std::string_view n = name ? name : "";
    if (n == "VersionCheck") {
        // The 1 only means yes and must not be called. With version 2 served, a plug-in asking for
        // 3 gets null, while one asking for 2 or less is accepted.
        return interfaceVersion <= servedVersion ? reinterpret_cast<void*>(1) : nullptr;
    }
    struct Entry_ {
        const char* name;
        void* entry;
    };
    // Some names share one function: the bump and float getters are the same, as are the int,
    // mapping and sampling ones. A violation therefore carries the shared function's label, such
    // as "CB_QMControl_Get_Float" for a bump.
    const Entry_ table[] = {
        {"CB_QMComp_PostMessage", Entry(&PostMessage)},
        {"CB_QMComp_DisableTransforms", Entry(&DisableTransforms)},
        {"CB_QMComp_MakeGenerator", Entry(&MakeGenerator)},
        {"CB_QMComp_MakeTrigger", Entry(&MakeTrigger)},
        {"CB_QMControl_IsLinked", Entry(&IsLinked)},
        {"CB_QMControl_TieOnConvert", Entry(&TieOnConvert)},
        {"CB_QMControl_SetEnable", Entry(&SetEnable)},
        {"CB_QMControl_Attach_Color", Entry(&AttachColor)},
        {"CB_QMControl_Get_Color", Entry(&GetColor)},
        {"CB_QMControl_Set_Color", Entry(&SetColor)},
        {"CB_QMControl_Attach_Percent", Entry(&AttachPercent)},
        {"CB_QMControl_Get_Percent", Entry(&GetPercent)},
        {"CB_QMControl_Set_Percent", Entry(&SetPercent)},
        {"CB_QMControl_Attach_Bump", Entry(&AttachBump)},
        {"CB_QMControl_Get_Bump", Entry(&GetFloat)},
        {"CB_QMControl_Set_Bump", Entry(&SetValue32)},
        {"CB_QMControl_Attach_Float", Entry(&AttachFloat)},
        {"CB_QMControl_Get_Float", Entry(&GetFloat)},
        {"CB_QMControl_Set_Float", Entry(&SetValue32)},
        {"CB_QMControl_Set_Float_Range", Entry(&SetFloatRange)},
        {"CB_QMControl_Attach_Int", Entry(&AttachInt)},
        {"CB_QMControl_Get_Int", Entry(&GetInt)},
        {"CB_QMControl_Set_Int", Entry(&SetValue32)},
        {"CB_QMControl_Set_Int_Range", Entry(&SetIntRange)},
        {"CB_QMControl_Attach_Bool", Entry(&AttachBool)},
        {"CB_QMControl_Get_Bool", Entry(&GetBool)},
        {"CB_QMControl_Set_Bool", Entry(&SetBool)},
        {"CB_QMControl_Attach_String", Entry(&AttachString)},
        {"CB_QMControl_Get_String", Entry(&GetString)},
        {"CB_QMControl_Rel_String", Entry(&RelString)},
        {"CB_QMControl_Set_String", Entry(&SetString)},
        {"CB_QMControl_Attach_Mapping", Entry(&AttachMapping)},
        {"CB_QMControl_Get_Mapping", Entry(&GetInt)},
        {"CB_QMControl_Set_Mapping", Entry(&SetValue32)},
        {"CB_QMControl_Set_Mapping_Range", Entry(&SetIntRange)},
        {"CB_QMControl_Attach_Sampling", Entry(&AttachSampling)},
        {"CB_QMControl_Get_Sampling", Entry(&GetInt)},
        {"CB_QMControl_Set_Sampling", Entry(&SetValue32)},
        {"CB_QMControl_Attach_Spline", Entry(&AttachSpline)},
        {"CB_QMControl_Get_Spline", Entry(&GetSpline)},
        {"CB_QMInfo_Get_FrameNumber", Entry(&GetFrameNumber)},
        {"CB_QMInfo_Get_SampleSize", Entry(&GetSampleSize)},
        {"CB_QMInfo_Get_Incident", Entry(&GetIncident)},
        {"CB_QMInfo_Get_CameraDistNorm", Entry(&GetCameraDistNorm)},
    };
    for (const Entry_& e : table) {
        if (n == e.name) {
            return e.entry;
        }
    }
    // The grid callbacks depend on the version passed with the request. Asked for with version 1,
    // they fall through and are logged as invalid names.
    if (interfaceVersion >= 2 && n == "CB_QMInfo_Get_XGrids") {
        return Entry(&GetXGrids);
    }
    if (interfaceVersion >= 2 && n == "CB_QMInfo_Get_YGrids") {
        return Entry(&GetYGrids);
    }
    hostLog.invalidCallbacks.emplace_back(n);
    return nullptr;
}

namespace {
template <typename F>
void Resolve(void* handle, const char* name, F& out) {
    // A missing export leaves the pointer null rather than failing here; HasAllExports checks for
    // that later.
    void* symbol = dlsym(handle, name);
    std::memcpy(&out, &symbol, sizeof out);
}
}  // namespace

Library::Library(const std::string& path) {
    // RTLD_NOW makes an unresolved function fail here instead of in the middle of a test.
    // RTLD_LOCAL keeps the exports, which have the same names in each library, out of the lookups
    // of libraries loaded later.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        ADD_FAILURE() << "cannot load " << path << ": " << dlerror();
        return;
    }
    Resolve(handle_, "QMComp_Initialize", initialize);
    Resolve(handle_, "QMComp_Cleanup", cleanup);
    Resolve(handle_, "QMComp_NumClasses", numClasses);
    Resolve(handle_, "QMComp_GetClassName", getClassName);
    Resolve(handle_, "QMComp_NumComponents", numComponents);
    Resolve(handle_, "QMComp_GetComponentName", getComponentName);
    Resolve(handle_, "QMComp_SupportsType", supportsType);
    Resolve(handle_, "QMComp_CreateComponent", createComponent);
    Resolve(handle_, "QMComp_Update", update);
    Resolve(handle_, "QMComp_CopyComponent", copyComponent);
    Resolve(handle_, "QMComp_Evaluate", evaluate);
    Resolve(handle_, "QMComp_DeleteComponent", deleteComponent);
    Resolve(handle_, "QMComp_InterfaceVersion", interfaceVersion);
}

Library::~Library() {
    // Cleanup is code inside the library, so it must run before dlclose. It is skipped when the
    // plug-in refused to initialize.
    if (initialized_ && cleanup) {
        cleanup();
    }
    if (handle_) {
        dlclose(handle_);
    }
}

bool Library::HasAllExports() const {
    // interfaceVersion is left out on purpose of this test: a library without that declaration
    // still counts as complete.
    return initialize && cleanup && numClasses && getClassName && numComponents &&
           getComponentName && supportsType && createComponent && update && copyComponent &&
           evaluate && deleteComponent;
}

bool Library::Initialize() {
    if (!HasAllExports()) {
        return false;
    }
    // The flag follows the latest answer, and the destructor relies on it to decide whether
    // cleanup is due.
    initialized_ = initialize(&Lookup) != 0;
    return initialized_;
}

std::vector<std::pair<std::string, std::vector<std::string>>> Library::Catalogue() const {
    std::vector<std::pair<std::string, std::vector<std::string>>> result;
    if (!HasAllExports()) {
        return result;
    }
    for (int32_t c = 0; c < numClasses(); ++c) {
        // Null names are replaced and not skipped, so a position in the result is still the index
        // the plug-in expects. Find depends on this.
        const char* className = getClassName(c);
        auto& entry =
            result.emplace_back(className ? className : "(null)", std::vector<std::string>{});
        for (int32_t k = 0; k < numComponents(c); ++k) {
            const char* name = getComponentName(c, k);
            entry.second.emplace_back(name ? name : "(null)");
        }
    }
    return result;
}

std::pair<int32_t, int32_t> Library::Find(std::string_view className,
                                          std::string_view componentName) const {
    const auto catalogue = Catalogue();
    for (size_t c = 0; c < catalogue.size(); ++c) {
        if (catalogue[c].first != className) {
            continue;
        }
        for (size_t k = 0; k < catalogue[c].second.size(); ++k) {
            if (catalogue[c].second[k] == componentName) {
                return {static_cast<int32_t>(c), static_cast<int32_t>(k)};
            }
        }
    }
    // The constructor of Instance tests for this negative index. When names repeat, the first
    // match has been returned above.
    return {-1, -1};
}

Instance::Instance(Library& library, std::string_view className, std::string_view componentName,
                   int32_t outputCode, int32_t fresh)
    : library_(library), outputCode_(outputCode) {
    // An unknown component records a test failure and leaves without creating anything, so the
    // indices are not used any further.
    std::tie(classIndex_, componentIndex_) = library.Find(className, componentName);
    if (classIndex_ < 0) {
        ADD_FAILURE() << "no component " << className << " - " << componentName;
        return;
    }
    // Elements 0, 5, 10 and 15 are the diagonal of the 4x4 matrix. An identity is its own inverse,
    // so the same values are copied to inverse below.
    node_.sample.transform.forward[0] = node_.sample.transform.forward[5] = 1.0f;
    node_.sample.transform.forward[10] = node_.sample.transform.forward[15] = 1.0f;
    std::memcpy(node_.sample.transform.inverse, node_.sample.transform.forward,
                sizeof node_.sample.transform.inverse);
    // The flag covers just this one call, so an attach or role callback made later, even from the
    // first update, is logged as a violation. It is one global, so instances must be created one
    // at a time.
    creating = true;
    instance_ =
        library.createComponent(classIndex_, componentIndex_, outputCode, AsHandle(&node_), fresh);
    creating = false;
    // A fresh component gets a first update with no particular control. One made with fresh 0 is
    // skipped, because Clone fills it through copyComponent instead.
    if (instance_ && fresh) {
        library.update(instance_, nullptr);
    }
}

Instance::~Instance() {
    // The node is a member and outlives this body, so the plug-in can still use its handles while
    // it deletes the component.
    if (instance_) {
        library_.deleteComponent(instance_);
    }
}

Control& Instance::operator[](std::string_view name) {
    if (Control* c = node_.Find(name)) {
        return *c;
    }
    ADD_FAILURE() << "no control " << name;
    return dummy_;
}

void Instance::Set(std::string_view name, float value) {
    Control& c = (*this)[name];
    // Writes the field directly, without the clamping and link check of the callbacks: setting a
    // percent to 1.7 here really stores 1.7. The update that follows tells the plug-in which
    // control changed.
    c.number = value;
    library_.update(instance_, AsHandle(&c));
}
void Instance::SetInt(std::string_view name, int32_t value) {
    Control& c = (*this)[name];
    // Booleans live in their own field and are reduced to 0 or 1, so passing 5 stores 1.
    if (c.kind == QM_KIND_BOOL) {
        c.boolean = static_cast<uint8_t>(value != 0);
    } else {
        c.integer = value;
    }
    library_.update(instance_, AsHandle(&c));
}
void Instance::SetColor(std::string_view name, QMColor value) {
    Control& c = (*this)[name];
    c.color = value;
    library_.update(instance_, AsHandle(&c));
}
void Instance::Link(std::string_view name, Producer producer) {
    Control& c = (*this)[name];
    if (!c.linkable) {
        ADD_FAILURE() << "control " << name << " is not linkable";
    }
    // Reached even after the failure above, so the producer is attached and the plug-in is told in
    // either case.
    c.link = std::move(producer);
    library_.update(instance_, AsHandle(&c));
}

// Fills the sample from the node and the given point, then calls the plug-in. Both steps are
// needed each time, because linked controls compute their values from this sample while the
// plug-in runs.
QMColor Instance::Evaluate(QMVec3 p) {
    node_.sample.point = p;
    node_.sample.texturePoint = p;
    node_.sample.frame = node_.frame;
    node_.sample.sampleSize = node_.sampleSize;
    node_.sample.incident = node_.incident;
    node_.sample.cameraDistance = node_.cameraDistance;
    const QMColor result = library_.evaluate(instance_, &node_.sample);
    // A component may shift the point while it works but must restore it exactly, as the
    // comparison has no tolerance. The result is returned even when the violation is logged.
    if (node_.sample.point.x != p.x || node_.sample.point.y != p.y || node_.sample.point.z != p.z) {
        Violation("QMComp_Evaluate left the sample's point moved");
    }
    return result;
}

// Builds a second instance of the same component with its own node. The catalogue gives back the
// names for the stored indices, and fresh 0 holds back the first update.
std::unique_ptr<Instance> Instance::Clone() {
    auto copy = std::make_unique<Instance>(
        library_, library_.Catalogue()[classIndex_].first,
        library_.Catalogue()[classIndex_].second[componentIndex_], outputCode_, 0);
    for (Control& d : copy->node_.controls) {
        // Controls are paired by name, not by position. One that the source node lacks keeps the
        // values it was attached with.
        if (const Control* s = node_.Find(d.name)) {
            d.color = s->color;
            d.number = s->number;
            d.integer = s->integer;
            d.boolean = s->boolean;
            d.text = s->text;
            d.link = s->link;
            d.enabled = s->enabled;
        }
    }
    copy->node_.frame = node_.frame;
    copy->node_.sampleSize = node_.sampleSize;
    copy->node_.spline = node_.spline;
    // Comes last, so that the new node already holds the copied control values if the plug-in
    // reads them while copying.
    library_.copyComponent(copy->instance_, instance_);
    return copy;
}

std::string ComponentPath(const char* name) {
    return std::string(QUINTREL_TEST_COMPONENTS_DIR) + "/" + name;
}

}  // namespace mock
