/*
 * Loads, converts and clears the one texture an instance holds, and answers the queries that need
 * no locked clone. Load reads a file into a new document and ConvertTo builds one from a held
 * clone; both then pass it to the cache and call DeriveKind, which works out the kind, the adapter
 * table and the animation range from a clone of it. A load or conversion that fails returns before
 * DeriveKind, so the instance keeps its old texture and the values that go with it. A slot is
 * locked before the GlobalLock, and the GlobalLock is let go before the cache changes its texture.
 */
#include "engine/kve_instance.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "components/component_abi.h"
#include "engine/global_lock.h"
#include "engine/kve_log.h"
#include "fileformat/message_list.h"
#include "fileformat/read_records.h"
#include "model/qm_texture.h"
#include "model/transform.h"
#include "platform/windows_path.h"

using namespace kve_detail;

namespace {

constexpr const char* kLoadSource = "KVE_Instance::Load()";
constexpr const char* kConvertSource = "KVE_Instance::ConvertTo()";
// The file reader's own name for its messages.
constexpr const char* kReaderSource = "Torvelle Load";

// The text handed on belongs to message and lasts only for this call, so a callback that wants to
// keep it must copy it.
void Report(KVE_Instance* instance, int32_t severity, const char* source,
            const std::string& message) {
    KVE_ReportDirect(instance, severity, source, message.c_str());
}

// The problems of one load, for a caller that lists them; none when the
// caller does not want them.
class LoadProblems {
  public:
    // Emptied at once, so that a list used for an earlier load never mixes its problems with this
    // one's.
    explicit LoadProblems(std::vector<ReadProblem>* problems) : problems_(problems) {
        if (problems_ != nullptr) {
            problems_->clear();
        }
    }
    // A problem of the load itself, reported through the callback too.
    void Refuse(KVE_Instance* instance, int32_t severity, const std::string& message) {
        Report(instance, severity, kLoadSource, message);
        if (problems_ != nullptr) {
            problems_->push_back(ReadProblem{kLevelError, message, 0});
        }
    }
    // Adds to the callers' list only; the callback gets the same read's records from Forward.
    void Add(const ReadRecords& records) {
        if (problems_ != nullptr) {
            std::vector<ReadProblem> read = records.Problems();
            problems_->insert(problems_->end(), read.begin(), read.end());
        }
    }

  private:
    std::vector<ReadProblem>* problems_;
};

// Hands every record of the read to the error callback, scope openings
// included. The front end shows them only at its highest verbosity.
void Forward(KVE_Instance* instance, const ReadRecords& records) {
    // Goes through Records(), the full set, where LoadProblems::Add takes the narrower Problems().
    for (const MessageRecord& record : records.Records()) {
        std::string text = ProblemText(record);
        if (record.line > 0) {
            text += " (line " + std::to_string(record.line) + ")";
        }
        // The record's level is passed on unchanged as the callback's severity, so the two scales
        // have to keep the same numbers.
        Report(instance, record.level, kReaderSource, text);
    }
}

// Opens the named file as a text stream; false when it cannot be opened.
bool OpenTextFile(const char* fileName, std::ifstream* stream) {
    const std::string hostPath = platform::ToHostPath(fileName);
    // With an error code the test does not throw: a missing or unreadable path counts as not
    // regular, the stream stays unopened and the answer is false.
    std::error_code error;
    // Only a regular file: a directory opens as a stream here but not on
    // Windows, opening a pipe waits for a writer, and a device such as
    // /dev/zero never ends.
    if (std::filesystem::is_regular_file(hostPath, error)) {
        stream->open(hostPath, std::ios::in);
    }
    return stream->is_open();
}

// Reads the file into a document of its own and gives it to the cache only once the read has shown
// no errors, so a bad file never touches the texture already loaded. Each false return has been
// reported by then.
bool LoadFile(KVE_Instance* instance, const char* fileName, LoadProblems& problems) {
    std::unique_ptr<Torvelle> document;
    try {
        document = std::make_unique<Torvelle>();
    } catch (const std::bad_alloc&) {
        problems.Refuse(instance, QM_SEVERITY_ERROR, "New Torvelle allocation failure");
        return false;
    }
    std::ifstream stream;
    if (!OpenTextFile(fileName, &stream)) {
        problems.Refuse(instance, QM_SEVERITY_WARNING,
                        "Unable to open file: " + std::string(fileName));
        return false;
    }

    // Taken only once the file is open, so a wrong name costs no wait for the lock. The destructor
    // lets it go if the read throws.
    GlobalLockHold hold;
    ReadRecords records;
    const int32_t status = document->Read(stream, DocumentMode::kAll);
    // Judged by the records whatever the status: a component node's entry
    // returns 0 with its errors posted, so a status of 0 proves nothing.
    records.Take(status);
    // Warnings do not count here: a read that posted two warnings and no error goes on to the
    // cache, and the warnings still reach the callback and the list.
    const int32_t errors = records.Errors();
    Forward(instance, records);
    problems.Add(records);
    stream.close();
    if (errors != 0) {
        Report(instance, QM_SEVERITY_WARNING, kLoadSource,
               "Invalid Torvelle file: " + std::string(fileName));
        // Destroys the rejected document while the GlobalLock is still held. Left to the end of
        // the scope it would go after hold, since locals are destroyed in reverse order, and so
        // outside the lock.
        document.reset();
        return false;
    }
    // Let go before the cache is called and before DeriveKind takes a slot. Keeping it would take
    // a slot lock after the GlobalLock, the reverse of the order ConvertTo uses, and two threads
    // could then wait for each other.
    hold.Release();
    // A texture the cache could not take is no success: the previous one
    // stays, and the cache has said why.
    if (!instance->cache.SetTorvelle(std::move(document))) {
        return false;
    }
    // Must follow SetTorvelle, since it reads the kind from a clone of the texture the cache now
    // holds.
    DeriveKind(instance);
    return true;
}

}  // namespace

namespace kve_detail {

bool HaveInstance(KVE_Instance* instance, const char* source) {
    if (instance != nullptr) {
        return true;
    }
    KVE_ReportDirect(nullptr, QM_SEVERITY_ERROR, source, "NULL instance");
    return false;
}

// On true the caller holds the slot's lock and must give it back through cache.Release on each
// path out, exceptions included. On false nothing is held. A valid node can still have a null
// root, so callers test for that themselves.
bool TakeClone(KVE_Instance* instance, const char* source, const char* message,
               LockedTextureNode* node) {
    if (!HaveInstance(instance, source)) {
        return false;
    }
    *node = instance->cache.GetLockedTextureNode();
    if (!node->IsValid()) {
        KVE_ReportDirect(instance, QM_SEVERITY_ERROR, source, message);
        return false;
    }
    return true;
}

// Starts from the plain table and KVE_NONE, so that an instance whose clone cannot be taken reads
// as empty and does not keep the kind of the texture before.
void DeriveKind(KVE_Instance* instance) {
    instance->adapterTable.store(&PlainAdapterTable());
    instance->textureKind.store(KVE_NONE);
    const LockedTextureNode node = instance->cache.GetLockedTextureNode();
    if (!node.IsValid()) {
        return;
    }
    int32_t kind = KVE_NONE;
    if (node.root != nullptr) {
        const int32_t type = node.root->Type();
        // A root type outside KVE_COLOR to KVE_BUMP leaves the kind at KVE_NONE.
        if (type >= KVE_COLOR && type <= KVE_BUMP) {
            kind = type;
        }
        // Tested after the type and overrides it: a shader root is KVE_SHADED whatever its Type()
        // says, and is the one case that needs the shader adapter table.
        if (node.root->Source() == kSourceShader) {
            kind = KVE_SHADED;
            instance->adapterTable.store(&ShaderAdapterTable());
        }
    }
    // Stored once, when it is final, so a reader does not see the root's plain type for a texture
    // that turns out to be shaded.
    instance->textureKind.store(kind);
    if (QM_TriggerBank* bank = node.clone->TriggerBank()) {
        instance->animStart.store(static_cast<float>(bank->FirstFrame()));
        instance->animEnd.store(static_cast<float>(bank->LastFrame()));
    }
    instance->cache.Release(node);
}

}  // namespace kve_detail

// Members are built in the order they are declared, so the cache receives this when only slotCount
// and secondCount are set. Its constructor must not read the adapter table, the kind or the
// animation range through it.
KVE_Instance::KVE_Instance(int32_t slots, int32_t seconds)
    : slotCount(slots),
      secondCount(seconds),
      cache(this, static_cast<uint32_t>(slots)),
      adapterTable(&PlainAdapterTable()) {}

// Widened to 64 bits before the addition: 8 workers give 9 slots, -5 gives 1, and 2147483647 gives
// 2147483648 where 32 bits would overflow.
int64_t SlotCountForWorkers(int32_t workerCount) {
    return std::max<int64_t>(int64_t{workerCount} + 1, 1);
}

KVE_Instance* KVE_CreateInstance(int32_t workerCount, int32_t secondCount) {
    if (KVE_Initialize() == 0) {
        return nullptr;
    }
    try {
        const int64_t slots = SlotCountForWorkers(workerCount);
        // 4095 workers make 4096 slots and pass; 4096 workers make 4097 and are refused. The test
        // comes before the cast to 32 bits below, which therefore always fits.
        if (slots > kMaxInstanceSlots) {
            KVE_LogMessage(QM_SEVERITY_ERROR, "KVE_CreateInstance()",
                           "Worker count out of range: " + std::to_string(workerCount));
            return nullptr;
        }
        // A second count of 0 or less is raised to 1, the least the constructor takes.
        return new KVE_Instance(static_cast<int32_t>(slots), std::max(secondCount, 1));
    } catch (...) {
        KVE_LogMessage(QM_SEVERITY_ERROR, "KVE_CreateInstance()", "Instance allocation failure");
        return nullptr;
    }
}

void KVE_DestroyInstance(KVE_Instance* instance) {
    if (instance == nullptr) {
        return;
    }
    // Drops the texture while every member of the instance still exists; delete then takes the
    // members apart.
    kve::Clear(instance);
    delete instance;
}

KVE_Bool kve::Load(KVE_Instance* instance, const char* fileName) {
    return Load(instance, fileName, nullptr);
}

KVE_Bool kve::Load(KVE_Instance* instance, const char* fileName,
                   std::vector<ReadProblem>* problems) {
    // Built before the checks, so the caller's list is emptied even when the instance turns out to
    // be null.
    LoadProblems load(problems);
    if (!HaveInstance(instance, kLoadSource)) {
        return 0;
    }
    if (fileName == nullptr) {
        load.Refuse(instance, QM_SEVERITY_WARNING, "NULL filename");
        return 0;
    }
    if (fileName[0] == '\0') {
        load.Refuse(instance, QM_SEVERITY_WARNING, "Empty filename");
        return 0;
    }
    // No exception may leave the interface. One thrown during the read unwinds through LoadFile,
    // which frees the document and the GlobalLock, and ends here as 0.
    try {
        return LoadFile(instance, fileName, load) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        Report(instance, QM_SEVERITY_ERROR, kLoadSource, "New Torvelle allocation failure");
        return 0;
    } catch (...) {
        Report(instance, QM_SEVERITY_ERROR, kLoadSource, "Unexpected failure");
        return 0;
    }
}

// Never null, so that callers may print them; a missing text reads as empty.
const char* kve::GetName(KVE_Instance* instance) {
    // Reads the cache's master information with no slot lock. The text stays the cache's own, so
    // it must not be used across a change of texture.
    if (instance == nullptr || !instance->cache.MasterInfo().name) {
        return "";
    }
    return instance->cache.MasterInfo().name->c_str();
}

const char* kve::GetDescription(KVE_Instance* instance) {
    if (instance == nullptr || !instance->cache.MasterInfo().comment) {
        return "";
    }
    return instance->cache.MasterInfo().comment->c_str();
}

float kve::GetScale(KVE_Instance* instance) {
    return instance != nullptr ? instance->cache.MasterInfo().scale : 1.0f;
}

// Reads the atomic that DeriveKind stored, so asking for the kind takes no clone and cannot fail
// for want of one.
int32_t kve::GetTextureKind(KVE_Instance* instance) {
    return instance != nullptr ? instance->textureKind.load() : KVE_NONE;
}

float kve::GetAnimStart(KVE_Instance* instance) {
    return instance != nullptr ? instance->animStart.load() : 1.0f;
}

float kve::GetAnimEnd(KVE_Instance* instance) {
    return instance != nullptr ? instance->animEnd.load() : 1.0f;
}

namespace {

// Steps 5 to 12 of a conversion: a converted copy of the held clone's tree
// in a new document, or none (reported). Runs under the slot and the
// GlobalLock.
std::unique_ptr<Torvelle> ConvertedCopy(KVE_Instance* instance, const LockedTextureNode& node,
                                        int32_t kind) {
    // The buffer carries the tree from the held clone to the new document, so the clone itself is
    // left as it was. A return at any step drops the half-built document.
    CopyBuffer buffer;
    if (Torvelle::CopySubtree(&buffer, node.root, node.clone) != 0) {
        Report(instance, QM_SEVERITY_ERROR, kConvertSource, "Bad Torvelle copy");
        return nullptr;
    }
    std::unique_ptr<Torvelle> document;
    try {
        document = std::make_unique<Torvelle>();
    } catch (const std::bad_alloc&) {
        Report(instance, QM_SEVERITY_ERROR, "TextureCache::ConvertTo()", "New Torvelle failed");
        return nullptr;
    }
    ZephNode* pasted = nullptr;
    // A status of 0 is not enough: a paste that gave no node is refused too, as there would be
    // nothing to append or make the root.
    if (Torvelle::PasteSubtree(&buffer, document.get(), kind, &pasted) != 0 || pasted == nullptr) {
        Report(instance, QM_SEVERITY_ERROR, kConvertSource, "Bad Torvelle paste");
        return nullptr;
    }
    if (document->AppendSubtree(pasted) != 0) {
        Report(instance, QM_SEVERITY_ERROR, kConvertSource, "Bad subtree insert");
        return nullptr;
    }
    // The root is set after the append, so that it is a node the document already contains.
    document->SetRoot(pasted);
    try {
        // The new document owns its bank: a copy of the clone's, as the clone keeps its own, or a
        // default one when the clone has none.
        if (QM_TriggerBank* bank = node.clone->TriggerBank()) {
            document->SetTriggerBank(std::make_unique<QM_TriggerBank>(*bank));
        } else {
            document->SetTriggerBank(std::make_unique<QM_TriggerBank>());
        }
        document->Info() = node.clone->Info();
    } catch (const std::bad_alloc&) {
        Report(instance, QM_SEVERITY_ERROR, "TextureCache::ConvertTo()", "New TriggerBank failed");
        return nullptr;
    }
    return document;
}

}  // namespace

KVE_Bool kve::ConvertTo(KVE_Instance* instance, int32_t kind) {
    if (!HaveInstance(instance, kConvertSource)) {
        return 0;
    }
    const int32_t current = instance->textureKind.load();
    // Checked before the equality test: converting an empty engine to "none"
    // is not a success.
    if (current == KVE_NONE) {
        Report(instance, QM_SEVERITY_ERROR, kConvertSource, "Engine is empty, no conversion");
        return 0;
    }
    // Already the wanted kind: a success without locking or copying anything. A shaded texture
    // asked for KVE_SHADED ends here too, before the refusal below.
    if (current == kind) {
        return 1;
    }
    if (current == KVE_SHADED || kind == KVE_SHADED) {
        Report(instance, QM_SEVERITY_ERROR, kConvertSource,
               "Engine or conversion type is KVE_SHADED, no conversion");
        return 0;
    }
    // Only kinds 1 to 3 can be pasted; anything else skips the paste.
    if (kind < KVE_COLOR || kind > KVE_BUMP) {
        Report(instance, QM_SEVERITY_ERROR, kConvertSource, "Bad Torvelle paste");
        return 0;
    }
    LockedTextureNode node;
    if (!TakeClone(instance, kConvertSource, kNoLockedNode, &node)) {
        return 0;
    }
    std::unique_ptr<Torvelle> converted;
    try {
        // Taken inside the try block, after the slot, and let go at its end, so it is no longer
        // held when the slot is released.
        GlobalLockHold hold;
        converted = ConvertedCopy(instance, node, kind);
    } catch (...) {
        Report(instance, QM_SEVERITY_ERROR, kConvertSource, "Bad Torvelle copy");
        converted.reset();
    }
    // Reached on success and after an exception alike, as the catch does not return. The slot goes
    // back before SetTorvelle, so the cache is not asked to replace its texture while this thread
    // holds one of its clones.
    instance->cache.Release(node);
    if (converted == nullptr || !instance->cache.SetTorvelle(std::move(converted))) {
        return 0;
    }
    DeriveKind(instance);
    return 1;
}

void kve::SetTransform(KVE_Instance* instance, const float matrix[16]) {
    static constexpr const char* kSource = "KVE_Instance::SetTransform()";
    if (!HaveInstance(instance, kSource)) {
        return;
    }
    if (matrix == nullptr) {
        Report(instance, QM_SEVERITY_ERROR, kSource, "NULL matrix");
        return;
    }
    Transform transform;
    // Exactly 16 floats are expected behind the pointer; the length cannot be checked here.
    transform.SetForward(matrix);
    instance->cache.SetTransform(transform);
}

void kve::Clear(KVE_Instance* instance) {
    // Silent for null, unlike the other operations that change an instance.
    if (instance == nullptr) {
        return;
    }
    instance->cache.Clear(true);
    // Puts back the values a new instance starts with, so that a cleared instance and a fresh one
    // answer the queries alike.
    instance->adapterTable.store(&PlainAdapterTable());
    instance->textureKind.store(KVE_NONE);
    instance->animStart.store(1.0f);
    instance->animEnd.store(1.0f);
}
