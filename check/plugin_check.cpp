/*
 * Takes one component library through what the engine needs of it and records a finding for each
 * outcome. CheckPluginLibrary first loads the file itself, to test its exports and to run the
 * initialize handshake with a lookup that records each request. Only then does it let the engine
 * load the library through a scratch directory and catalogue it. Each catalogued component is
 * created, described and evaluated per output kind, on one thread and then on several, and the
 * results are compared bit by bit. A stage that later ones depend on ends the check early, with
 * the findings so far. The handshake's message collector is gone before the main one is made, as
 * only one may exist at a time.
 */
#include "check/plugin_check.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "check/engine_messages.h"
#include "components/callbacks.h"
#include "components/component_registry.h"
#include "components/dynamic_texture.h"
#include "engine/kve_interface.h"
#include "fileformat/number_text.h"
#include "model/control_description.h"
#include "model/sample_record.h"
#include "platform/dynamic_library.h"
#include "platform/windows_path.h"

namespace check {
namespace {

using Finding = PluginFinding;

// One callback request made by the library; served is false when the engine answered null.
struct Lookup {
    std::string name;
    int32_t version;
    bool served;
};

// The lookups of the QMComp_Initialize call under check. Only the checking
// thread calls in while the check runs.
std::vector<Lookup>* g_lookups = nullptr;

// Stands in for the engine's lookup and passes its answer on unchanged, so the library initializes
// with the real callbacks while its requests are noted.
void* QM_CALL RecordingLookup(const char* name, int32_t interfaceVersion) {
    void* found = KVE_CallbackLookup(name, interfaceVersion);
    // Outside the handshake there is no list, and a late call through a kept pointer is simply
    // forwarded.
    if (g_lookups != nullptr) {
        // A std::string must not be built from a null pointer, hence the substitute text.
        g_lookups->push_back(
            Lookup{name != nullptr ? name : "(null)", interfaceVersion, found != nullptr});
    }
    return found;
}

struct ExportInfo {
    const char* name;
    const char* withoutIt;  // what a missing export means; none when optional
};

// The order matters: the first kRequiredToAdd entries are those without which the library cannot
// be added, and both CheckExports and WhyNotAdded go by position. A new export has to be put in
// the right group and the count adjusted.
const ExportInfo kExports[] = {
    {"QMComp_Initialize", "the engine does not add the library"},
    {"QMComp_Cleanup", "the engine does not add the library"},
    {"QMComp_NumClasses", "the engine does not add the library"},
    {"QMComp_GetClassName", "the engine does not add the library"},
    {"QMComp_NumComponents", "the engine does not add the library"},
    {"QMComp_GetComponentName", "the engine does not add the library"},
    {"QMComp_SupportsType", "the engine does not add the library"},
    {"QMComp_CreateComponent", "no node can be made from it"},
    {"QMComp_Update", "no node can be made from it"},
    {"QMComp_CopyComponent", "no node can be made from it"},
    {"QMComp_Evaluate", "no node can be made from it"},
    {"QMComp_DeleteComponent", nullptr},
};
// Covers positions 0 to 6, QMComp_Initialize to QMComp_SupportsType; from position 7 on, a missing
// export affects only the making of nodes.
constexpr size_t kRequiredToAdd = 7;

// The library loaded by the check itself, freed at the end.
class OwnLoad {
  public:
    explicit OwnLoad(const std::string& path)
        : handle_(platform::LoadDynamicLibrary(path.c_str())) {}
    ~OwnLoad() {
        if (handle_ != nullptr) {
            platform::FreeDynamicLibrary(handle_);
        }
    }
    // A copy would free the same handle a second time.
    OwnLoad(const OwnLoad&) = delete;
    OwnLoad& operator=(const OwnLoad&) = delete;
    platform::LibraryHandle Handle() const { return handle_; }
    void* Find(const char* name) const { return platform::FindExport(handle_, name); }

  private:
    platform::LibraryHandle handle_;
};

// A directory holding only a link to the library, under the name the engine
// looks for, so the registry loads exactly this one.
class LibraryDirectory {
  public:
    // An empty Path() is the only sign of failure, whether the directory or the link could not be
    // made.
    explicit LibraryDirectory(const std::filesystem::path& library) {
        std::error_code error;
        char pattern[] = "/tmp/quintrel_plugin_check_XXXXXX";
        // mkdtemp replaces the X characters in the array itself, which is why pattern is a
        // writable array and is read only afterwards.
        if (mkdtemp(pattern) == nullptr) {
            return;
        }
        directory_ = pattern;
        std::filesystem::path name = library.filename();
        // For example, "noise.so" is linked as "noise.dll".
        name.replace_extension(".dll");
        // The target has to be absolute: a relative one would be resolved from the scratch
        // directory, not from the current one.
        std::filesystem::create_symlink(std::filesystem::absolute(library, error),
                                        directory_ / name, error);
        if (error) {
            Remove();
        }
    }
    ~LibraryDirectory() { Remove(); }
    LibraryDirectory(const LibraryDirectory&) = delete;
    LibraryDirectory& operator=(const LibraryDirectory&) = delete;
    const std::filesystem::path& Path() const { return directory_; }

  private:
    // remove_all deletes the link and not the library it points to. Clearing the path makes a
    // second call, from the destructor, do nothing.
    void Remove() {
        std::error_code error;
        if (!directory_.empty()) {
            std::filesystem::remove_all(directory_, error);
            directory_.clear();
        }
    }
    std::filesystem::path directory_;
};

// Cuts a trailing " - <path>" from an engine message, since the scratch path would mean nothing to
// the reader. "bad class - /tmp/d/a.dll" with the path "/tmp/d/a.dll" becomes "bad class"; text
// with another ending is returned as it is.
std::string WithoutPath(std::string text, const std::string& path) {
    const std::string suffix = " - " + path;
    if (text.size() >= suffix.size() &&
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0) {
        text.erase(text.size() - suffix.size());
    }
    return text;
}

// Reports each absent export separately. A gap in the first group clears addable, one in the
// second clears makesNodes, and an optional export leaves both set.
void CheckExports(const OwnLoad& library, std::vector<Finding>* findings, bool* addable,
                  bool* makesNodes) {
    *addable = true;
    *makesNodes = true;
    size_t present = 0;
    for (size_t i = 0; i < std::size(kExports); ++i) {
        if (library.Find(kExports[i].name) != nullptr) {
            ++present;
            continue;
        }
        if (kExports[i].withoutIt == nullptr) {
            findings->push_back(
                {Finding::kNote, "exports",
                 std::string(kExports[i].name) + " is absent: instances are never deleted"});
            continue;
        }
        findings->push_back(
            {Finding::kFail, "exports",
             std::string(kExports[i].name) + " is missing: " + kExports[i].withoutIt});
        (i < kRequiredToAdd ? *addable : *makesNodes) = false;
    }
    if (*addable && *makesNodes) {
        // The count can fall short of the total even on a pass: without QMComp_DeleteComponent it
        // reads "11 of 12 present".
        findings->push_back(
            {Finding::kPass, "exports",
             std::to_string(present) + " of " + std::to_string(std::size(kExports)) + " present"});
    }
}

// Both exports must be present, as they are called without a null test; CheckLoadable calls this
// only after CheckExports has found the library addable. The result tells only whether initialize
// succeeded: a callback that was not served is a failure in the report, but the later stages still
// run.
bool CheckHandshake(const OwnLoad& library, std::vector<Finding>* findings) {
    auto initialize = reinterpret_cast<QMComp_Initialize_Fn>(library.Find("QMComp_Initialize"));
    auto cleanup = reinterpret_cast<QMComp_Cleanup_Fn>(library.Find("QMComp_Cleanup"));
    std::vector<Lookup> lookups;
    g_lookups = &lookups;
    // Holds back what the engine says during the handshake. Nothing takes these messages, so they
    // go with the collector; refused lookups are reported from the recorded list instead.
    EngineMessages messages;
    const bool initialized = initialize(RecordingLookup) != 0;
    // Must be reset before lookups goes out of scope, or a later call of the recorder would write
    // to a dead vector.
    g_lookups = nullptr;
    bool fine = initialized;
    if (!initialized) {
        findings->push_back({Finding::kFail, "handshake", "QMComp_Initialize answered 0"});
    }
    int32_t highest = 0;
    for (const Lookup& lookup : lookups) {
        highest = std::max(highest, lookup.version);
        if (!lookup.served) {
            fine = false;
            findings->push_back({Finding::kFail, "handshake",
                                 "callback " + lookup.name + " at interface version " +
                                     std::to_string(lookup.version) +
                                     " is not served (the engine serves version " +
                                     std::to_string(kCallbackInterfaceVersion) + ")"});
        }
    }
    if (fine) {
        findings->push_back(
            {Finding::kPass, "handshake",
             "QMComp_Initialize answered 1 after " + std::to_string(lookups.size()) +
                 " callback lookups" +
                 (lookups.empty() ? std::string()
                                  : " up to interface version " + std::to_string(highest))});
    }
    // Cleanup pairs with a successful initialize only. It also leaves the library closed again
    // before the engine initializes it for itself.
    if (initialized) {
        cleanup();
    }
    return initialized;
}

// The library's classes in the catalogue, as (class index, component index).
std::vector<std::pair<int32_t, int32_t>> CatalogueEntries(const ComponentRegistry& registry,
                                                          const std::string& path) {
    std::vector<std::pair<int32_t, int32_t>> entries;
    const auto& classes = registry.Classes();
    // The entries come out grouped by class, in rising order; CheckCatalogue and NoteClasses
    // depend on that to tell where one class ends.
    for (size_t c = 0; c < classes.size(); ++c) {
        for (size_t e = 0; e < classes[c].components.size(); ++e) {
            if (classes[c].components[e].library == path) {
                entries.emplace_back(static_cast<int32_t>(c), static_cast<int32_t>(e));
            }
        }
    }
    return entries;
}

std::string ComponentName(const ComponentRegistry& registry, int32_t c, int32_t e) {
    std::string className = registry.Classes()[static_cast<size_t>(c)].name;
    // The catalogue stores class names with a trailing blank; without this, "Noise " and "fBm"
    // would be joined with two blanks.
    if (!className.empty() && className.back() == ' ') {
        className.pop_back();
    }
    return className + " " +
           registry.Classes()[static_cast<size_t>(c)].components[static_cast<size_t>(e)].name;
}

struct Value {
    float v[3];
};

// Compares bytes and not numbers, so 0 and -0 differ while two NaNs with the same bits are equal.
// Channels past the given count are ignored.
bool SameBits(const Value& a, const Value& b, int channels) {
    return std::memcmp(a.v, b.v, sizeof a.v[0] * static_cast<size_t>(channels)) == 0;
}

std::string PointText(size_t index) {
    float p[3];
    PluginPoint(index, p);
    return "point " + std::to_string(index) + " (" + NumberText(p[0]) + ", " + NumberText(p[1]) +
           ", " + NumberText(p[2]) + ")";
}

// Every point through the plug-in's own evaluate export, the way the node
// hands it a sample: the texture point is the point (identity transform).
void EvaluatePoints(QMComp_Evaluate_Fn evaluate, QMInstance instance, size_t count,
                    std::vector<Value>* values) {
    // Sized before the loop, so each worker thread fills a vector of its own and shares nothing
    // here with the others.
    values->resize(count);
    SampleRecord sample;
    sample.normal = Vec3{0.0f, 0.0f, 1.0f};
    for (size_t i = 0; i < count; ++i) {
        float p[3];
        PluginPoint(i, p);
        sample.point = Vec3{p[0], p[1], p[2]};
        // Both points are set anew for each sample, because the one record serves the whole run.
        sample.texturePoint = sample.point;
        // The plug-in reads the engine's record through its own type, so the two structures must
        // keep the same layout.
        const QMColor c = evaluate(instance, reinterpret_cast<QMSampleRecord*>(&sample));
        (*values)[i] = Value{{c.r, c.g, c.b}};
    }
}

// The output kinds a node can be made for, with the words the findings
// use. A colour node reads all three channels, a percent or bump node only
// the first.
struct OutputKind {
    int32_t kind;
    const char* word;  // empty for colour, the kind every component offers
    // How many channels the tests look at: a NaN in green fails a colour output but not a percent
    // one.
    int channels;
};
constexpr OutputKind kOutputKinds[] = {
    {KVE_COLOR, "", 3}, {KVE_PERCENT, "percent", 1}, {KVE_BUMP, "bump", 1}};

bool Finite(const Value& value, int channels) {
    for (int i = 0; i < channels; ++i) {
        if (!std::isfinite(value.v[i])) {
            return false;
        }
    }
    return true;
}

// Evaluates the same points in three ways: twice in a row on one instance, then on all threads at
// once. The first run is the reference for the other two, so a component that keeps state between
// samples or shares it between instances shows up as a difference. Only the first bad point of a
// test is reported.
void CheckEvaluation(ComponentRegistry& registry, QMComp_Evaluate_Fn evaluate, int32_t c, int32_t e,
                     const std::string& component, const OutputKind& output,
                     const PluginCheckOptions& options, std::vector<Finding>* findings) {
    const std::string name =
        component + (output.word[0] != '\0' ? std::string(" (") + output.word + ")" : "");
    const std::string subject = "evaluate " + name;
    // Zero or negative thread counts become 1, so there is at least one instance and one worker.
    const int threads = std::max(options.threads, 1);
    std::vector<std::unique_ptr<ZephNode>> nodes(static_cast<size_t>(threads));
    for (size_t n = 0; n < nodes.size(); ++n) {
        std::unique_ptr<ZephNode>& node = nodes[n];
        // One node per thread, all of the same component and kind. The cast matters because
        // Instance() is called through T_DynamicTexture below.
        if (registry.CreateNodeByIndex(c, e, output.kind, 1, node) != 0 || node == nullptr ||
            dynamic_cast<T_DynamicTexture*>(node.get()) == nullptr) {
            // A component need not offer every kind: one that makes no node
            // of this kind at all does not offer it.
            if (n == 0 && output.kind != KVE_COLOR) {
                findings->push_back(
                    {Finding::kNote, subject, std::string("no ") + output.word + " output"});
            } else {
                findings->push_back(
                    {Finding::kFail, subject, "a further instance was not created"});
            }
            return;
        }
    }
    // The nodes keep ownership of their instances, so nodes must outlive the workers.
    const auto instanceOf = [&](size_t i) {
        return static_cast<T_DynamicTexture*>(nodes[i].get())->Instance();
    };
    std::vector<Value> first;
    // Only this first run is timed; it is single-threaded, and the time includes computing the
    // points.
    const auto start = std::chrono::steady_clock::now();
    EvaluatePoints(evaluate, instanceOf(0), options.points, &first);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bool fine = true;
    for (size_t i = 0; i < first.size(); ++i) {
        const Value& value = first[i];
        // Checks only the channels that a node of this kind reads, and the message shows the same
        // ones.
        if (!Finite(value, output.channels)) {
            const std::string shown = output.channels == 1 ? NumberText(value.v[0])
                                                           : "(" + NumberText(value.v[0]) + ", " +
                                                                 NumberText(value.v[1]) + ", " +
                                                                 NumberText(value.v[2]) + ")";
            findings->push_back(
                {Finding::kFail, subject, "not finite " + shown + " at " + PointText(i)});
            fine = false;
            break;
        }
    }
    std::vector<Value> again;
    EvaluatePoints(evaluate, instanceOf(0), options.points, &again);
    for (size_t i = 0; i < again.size(); ++i) {
        if (!SameBits(again[i], first[i], output.channels)) {
            findings->push_back({Finding::kFail, subject,
                                 "a second run differs from the first at " + PointText(i)});
            fine = false;
            break;
        }
    }
    // Has its full size before a thread starts, so the element each worker writes to stays where
    // it is.
    std::vector<std::vector<Value>> perThread(static_cast<size_t>(threads));
    {
        std::vector<std::thread> workers;
        for (size_t t = 0; t < perThread.size(); ++t) {
            workers.emplace_back(
                [&, t] { EvaluatePoints(evaluate, instanceOf(t), options.points, &perThread[t]); });
        }
        // All workers must be joined before the block ends: destroying a std::thread that is still
        // joinable terminates the program, and the lambdas refer to locals of this function.
        for (std::thread& worker : workers) {
            worker.join();
        }
    }
    // Thread 1 evaluates the first instance a third time, the others
    // instances of their own: all must give the first run's values.
    for (size_t t = 0; t < perThread.size() && fine; ++t) {
        for (size_t i = 0; i < options.points; ++i) {
            if (!SameBits(perThread[t][i], first[i], output.channels)) {
                findings->push_back({Finding::kFail, subject,
                                     "thread " + std::to_string(t + 1) + " of " +
                                         std::to_string(threads) + " differs at " + PointText(i)});
                fine = false;
                break;
            }
        }
    }
    if (fine) {
        findings->push_back({Finding::kPass, subject,
                             std::to_string(options.points) + " points on 1 thread and on " +
                                 std::to_string(threads) +
                                 ", finite and the same on every run and thread"});
    }
    // With no points there is nothing to divide by, and the time reads 0. Otherwise 0.002 seconds
    // for 10000 points gives 200 ns.
    const double ns = options.points > 0 ? seconds * 1e9 / static_cast<double>(options.points) : 0;
    findings->push_back({Finding::kNote, "time " + name, NumberText(ns, 4) + " ns per sample"});
}

}  // namespace

// Notes don't count against the library; a single kFail does.
bool PluginCheckReport::Passed() const {
    for (const PluginFinding& finding : findings) {
        if (finding.kind == PluginFinding::kFail) {
            return false;
        }
    }
    return true;
}

// Repeats the tests in the order in which they would stop an add and gives the first reason found,
// so of several missing exports only the earliest in kExports is named.
std::string WhyNotAdded(const std::string& path) {
    const OwnLoad library(platform::ToHostPath(path));
    if (library.Handle() == nullptr) {
        return "does not load as a shared library (or a library it needs is missing)";
    }
    for (size_t i = 0; i < kRequiredToAdd; ++i) {
        if (library.Find(kExports[i].name) == nullptr) {
            return std::string("lacks the export ") + kExports[i].name;
        }
    }
    // All that can be tested from outside is in order here, so the text offers only a likely
    // cause, as a question.
    return "the engine refused it (already added under this path?)";
}

// The points depend on the index alone, so each run and thread gets the same ones and a finding
// can name a point by number. Index 0 gives 0.5 on each axis and so the origin. Index 1 gives
// 1.118 on the first axis, which fmod reduces to 0.118; times 16 less 8 that is about -6.11.
void PluginPoint(size_t index, float point[3]) {
    // A low-discrepancy spread: each axis steps by a different irrational
    // fraction of the 16-unit range.
    static const double kSteps[3] = {0.6180339887498949, 0.7548776662466927, 0.5698402909980532};
    for (int axis = 0; axis < 3; ++axis) {
        const double unit = std::fmod(0.5 + kSteps[axis] * static_cast<double>(index), 1.0);
        point[axis] = static_cast<float>(unit * 16.0 - 8.0);
    }
}

namespace {

using CatalogueList = std::vector<std::pair<int32_t, int32_t>>;

// The file loads and offers the exports and the handshake an add needs.
// makesNodes tells whether it also offers what making a node needs.
bool CheckLoadable(const OwnLoad& library, std::vector<Finding>* findings, bool* makesNodes) {
    // Has to come first, since the export tests look names up through this handle.
    if (library.Handle() == nullptr) {
        findings->push_back({Finding::kFail, "load",
                             "the file does not load as a shared library (or a library it needs "
                             "is missing)"});
        return false;
    }
    findings->push_back({Finding::kPass, "load", "the file loads as a shared library"});
    bool addable = false;
    CheckExports(library, findings, &addable, makesNodes);
    // The short circuit keeps CheckHandshake from calling exports that are not there.
    return addable && CheckHandshake(library, findings);
}

// The engine's errors while it catalogued the library, and the count of
// what it catalogued; the entries are the library's.
CatalogueList CheckCatalogue(const ComponentRegistry& registry, EngineMessages& messages,
                             std::vector<Finding>* findings) {
    std::string linked;
    // Ends with the path of the last library in the registry's list. This path selects the entries
    // and is cut from the messages, so the library under check has to be the one added last.
    for (const auto& loaded : registry.Libraries()) {
        linked = loaded->Path();
    }
    bool catalogueFine = true;
    for (const EngineMessage& message : messages.Take()) {
        // Lower numbers are graver: this takes errors and whatever ranks above them, and leaves
        // out warnings.
        if (message.severity <= QM_SEVERITY_ERROR) {
            findings->push_back({Finding::kFail, "catalogue", WithoutPath(message.text, linked)});
            catalogueFine = false;
        }
    }
    CatalogueList entries = CatalogueEntries(registry, linked);
    if (entries.empty()) {
        findings->push_back({Finding::kFail, "catalogue", "no component is catalogued"});
        return entries;
    }
    size_t classes = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Counts the places where the class index changes, which works because entries are
        // grouped: (0,0), (0,1), (2,0) gives 2 classes.
        classes += (i == 0 || entries[i].first != entries[i - 1].first) ? 1 : 0;
    }
    if (catalogueFine) {
        findings->push_back({Finding::kPass, "catalogue",
                             std::to_string(classes) + (classes == 1 ? " class, " : " classes, ") +
                                 std::to_string(entries.size()) +
                                 (entries.size() == 1 ? " component" : " components")});
    }
    return entries;
}

// One note per class: the names of its components.
void NoteClasses(const ComponentRegistry& registry, const CatalogueList& entries,
                 std::vector<Finding>* findings) {
    // The outer loop has no step of its own; the inner one moves i past all entries of the class.
    // It runs at least once each time, as c is taken from the entry at i.
    for (size_t i = 0; i < entries.size();) {
        const int32_t c = entries[i].first;
        std::string names;
        for (; i < entries.size() && entries[i].first == c; ++i) {
            names += (names.empty() ? "" : ", ") +
                     registry.Classes()[static_cast<size_t>(c)]
                         .components[static_cast<size_t>(entries[i].second)]
                         .name;
        }
        std::string className = registry.Classes()[static_cast<size_t>(c)].name;
        className.pop_back();
        findings->push_back({Finding::kNote, "class " + className, names});
    }
}

// Whether a component's node is made and described; false when it is not.
bool CheckCreated(ComponentRegistry& registry, int32_t c, int32_t e, const std::string& subject,
                  EngineMessages& messages, std::vector<Finding>* findings) {
    std::unique_ptr<ZephNode> node;
    // Throws away what has gathered so far, so that the next Take holds only messages from this
    // creation.
    messages.Take();
    const int32_t status = registry.CreateNodeByIndex(c, e, KVE_COLOR, 1, node);
    bool fine = true;
    for (const EngineMessage& message : messages.Take()) {
        // Misuse is reported as a failure, but the component can still be created, and then
        // evaluation goes ahead.
        if (message.severity == QM_SEVERITY_MISUSE) {
            findings->push_back({Finding::kFail, subject, message.text});
            fine = false;
        }
    }
    if (status != 0 || node == nullptr) {
        findings->push_back(
            {Finding::kFail, subject, "not created: QMComp_CreateComponent answered null"});
        return false;
    }
    // The caller owns the description and frees it here.
    std::unique_ptr<ControlDescription> description(node->DescribeControls(nullptr));
    if (description == nullptr) {
        findings->push_back({Finding::kFail, subject, "not described"});
        return false;
    }
    size_t controls = 0;
    for (const ControlDescriptionEntry& entry : description->Entries()) {
        // Transforms are in the description too but are not counted as controls, so the number can
        // be lower than the number of entries.
        controls += entry.kind != kValueTransform ? 1 : 0;
    }
    if (fine) {
        findings->push_back({Finding::kPass, subject,
                             "created and described: " + std::to_string(controls) +
                                 (controls == 1 ? " control" : " controls")});
    }
    return true;
}

}  // namespace

// The order is fixed: the file is tested by hand before the engine sees it, and each step may rely
// on the ones before. An early return leaves a report that ends with the failure that caused it.
PluginCheckReport CheckPluginLibrary(const std::string& path, const PluginCheckOptions& options) {
    PluginCheckReport report;
    std::vector<Finding>& findings = report.findings;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        findings.push_back({Finding::kFail, "load", "no such file"});
        return report;
    }
    // Declared first and so destroyed last, which keeps the evaluate pointer taken from it valid
    // through the whole check.
    OwnLoad library(path);
    bool makesNodes = false;
    if (!CheckLoadable(library, &findings, &makesNodes)) {
        return report;
    }

    const LibraryDirectory directory{std::filesystem::path(path)};
    if (directory.Path().empty()) {
        findings.push_back({Finding::kFail, "catalogue", "no scratch directory for the load"});
        return report;
    }
    // Must exist before the engine starts and loads, since CheckCatalogue reads the messages of
    // those steps from it.
    EngineMessages messages;
    KVE_Initialize();
    KVE_LoadComponents(directory.Path().c_str());
    // Needed after the load: the entries checked below are read from the catalogue.
    KVE_RebuildCatalogue();
    ComponentRegistry* registry = ComponentRegistry::Shared();
    if (registry == nullptr) {
        findings.push_back({Finding::kFail, "catalogue", "the engine did not start"});
        return report;
    }
    const CatalogueList entries = CheckCatalogue(*registry, messages, &findings);
    if (entries.empty()) {
        return report;
    }
    NoteClasses(*registry, entries, &findings);
    // A library without the node exports is still catalogued and listed; its failure was recorded
    // by CheckExports, and evaluate would be null below if QMComp_Evaluate is the one missing.
    if (!makesNodes) {
        return report;
    }

    // Taken from the check's own load, while the instances it is called with come from the
    // registry's nodes.
    auto evaluate = reinterpret_cast<QMComp_Evaluate_Fn>(library.Find("QMComp_Evaluate"));
    for (const auto& [c, e] : entries) {
        const std::string name = ComponentName(*registry, c, e);
        // A component that cannot be created or described is left out of the evaluation, and the
        // next one still gets its turn.
        if (!CheckCreated(*registry, c, e, "component " + name, messages, &findings)) {
            continue;
        }
        for (const OutputKind& output : kOutputKinds) {
            CheckEvaluation(*registry, evaluate, c, e, name, output, options, &findings);
        }
    }
    return report;
}

}  // namespace check
