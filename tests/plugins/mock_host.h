#pragma once

// A stand-in for the engine side of the component interface, so that
// component libraries can be tested without the engine: it loads a library,
// answers its callback lookups, records the controls a component attaches
// and serves test-set values (or a test function standing in for a linked
// producer) to its getters.

#include <quintrel/component.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mock {

struct Node;

// A producer linked to a control: evaluated at the consuming node's sample
// record as it stands when the control is read, as the engine does.
using Producer = std::function<QMColor(const QMSampleRecord&)>;

struct Control {
    Node* node = nullptr;
    std::string name;
    int32_t kind = -1;
    int32_t layoutId = -1;
    bool linkable = false;
    bool fixedKind = true;
    bool descriptionFlag = false;
    uint32_t flags = 0;
    bool enabled = true;
    float minimum = 0.0f;
    float maximum = 0.0f;
    std::vector<std::string> convertNames;
    // Storage: colours 0 to 1, percents as fractions.
    QMColor color{0.0f, 0.0f, 0.0f};
    float number = 0.0f;
    int32_t integer = 0;
    uint8_t boolean = 0;
    std::string text;
    Producer link;  // set: the control is linked
};

struct Node {
    std::deque<Control> controls;  // stable addresses: handles point here
    QMSampleRecord sample{};
    // The sample information: written into the record before each
    // evaluation, as the engine does, and answered by the CB_QMInfo_
    // callbacks.
    float frame = 0.0f;
    float sampleSize = 0.0f;
    float cameraDistance = 0.5f;
    QMVec3 incident{0.0f, 0.0f, 1.0f};
    int32_t xGrids = 0;
    int32_t yGrids = 0;
    std::function<float(float)> spline;  // none: an empty spline (0.5 everywhere)
    bool hasSpline = false;
    int32_t source = 2;  // 2 texture, 3 generator, 4 trigger
    bool transformsShown = true;
    std::vector<std::pair<int32_t, std::string>> messages;

    Control* Find(std::string_view name);
};

// What the host saw that a component must not do: unknown callback names,
// attach or role callbacks outside QMComp_CreateComponent, handles the node
// does not own, wrong linkable flags.
struct HostLog {
    std::vector<std::string> invalidCallbacks;
    std::vector<std::string> violations;
};
HostLog& Log();
void ClearLog();

// The engine's callback lookup, as the mock serves it: every interface
// version up to ServedVersion(), this header's unless a test changes it.
void* Lookup(const char* name, int32_t interfaceVersion);
int32_t& ServedVersion();

class Library {
  public:
    // Loads the library and resolves its exports; Initialize() calls
    // QMComp_Initialize with the mock lookup.
    explicit Library(const std::string& path);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    bool Initialize();
    // Every export present?
    bool HasAllExports() const;
    // Catalogue: (class name, component names) in library order.
    std::vector<std::pair<std::string, std::vector<std::string>>> Catalogue() const;
    // Plug-in indexes of a class and component, or (-1, -1).
    std::pair<int32_t, int32_t> Find(std::string_view className,
                                     std::string_view componentName) const;

    QMComp_Initialize_Fn initialize = nullptr;
    QMComp_Cleanup_Fn cleanup = nullptr;
    QMComp_NumClasses_Fn numClasses = nullptr;
    QMComp_GetClassName_Fn getClassName = nullptr;
    QMComp_NumComponents_Fn numComponents = nullptr;
    QMComp_GetComponentName_Fn getComponentName = nullptr;
    QMComp_SupportsType_Fn supportsType = nullptr;
    QMComp_CreateComponent_Fn createComponent = nullptr;
    QMComp_Update_Fn update = nullptr;
    QMComp_CopyComponent_Fn copyComponent = nullptr;
    QMComp_Evaluate_Fn evaluate = nullptr;
    QMComp_DeleteComponent_Fn deleteComponent = nullptr;
    // The optional QMComp_InterfaceVersion export, or none.
    const int32_t* interfaceVersion = nullptr;

  private:
    void* handle_ = nullptr;
    bool initialized_ = false;
};

// One node made from a component, with its component instance.
class Instance {
  public:
    // Creates the component (fresh 1) and, as after reading a file, calls
    // QMComp_Update with null. instance() is null when creation failed.
    Instance(Library& library, std::string_view className, std::string_view componentName,
             int32_t outputCode, int32_t fresh = 1);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    QMInstance instance() const { return instance_; }
    Node& node() { return node_; }
    int32_t outputCode() const { return outputCode_; }

    // The control of that name; a test failure (and a dummy) when absent.
    Control& operator[](std::string_view name);
    // Set a control's value and tell the component, as an editor would.
    void Set(std::string_view name, float value);
    void SetInt(std::string_view name, int32_t value);
    void SetColor(std::string_view name, QMColor value);
    void Link(std::string_view name, Producer producer);

    // Evaluates with point and texture point p (identity transform).
    QMColor Evaluate(QMVec3 p);
    float EvaluateValue(QMVec3 p) { return Evaluate(p).r; }

    // A copy as the engine makes one for a rendering thread: a new instance
    // (fresh 0), every control value and link copied, then
    // QMComp_CopyComponent.
    std::unique_ptr<Instance> Clone();

  private:
    Library& library_;
    int32_t classIndex_ = -1;
    int32_t componentIndex_ = -1;
    int32_t outputCode_ = 0;
    Node node_;
    QMInstance instance_ = nullptr;
    Control dummy_;
};

// Builds a path to a component library of the build tree.
std::string ComponentPath(const char* name);

}  // namespace mock
