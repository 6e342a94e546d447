#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "model/stream_server.h"
#include "tweaks/tweak.h"

class BlockReport;
class HookupServer;
class ZephNode;

// The tweaks of one document, in order. A tweak's position in the order is
// its access index. None of the operations reports anything.
//
// The owner is the document's hookup-server facet: the tweak hookups live in
// its hookup list, so removing a tweak removes them there, which unlinks
// every control that read the tweak.
class QM_Tweaker : public StreamServer {
  public:
    QM_Tweaker() = default;
    QM_Tweaker(const QM_Tweaker&) = delete;
    QM_Tweaker& operator=(const QM_Tweaker&) = delete;

    // Clears: every tweak is removed (and its hookups with it).
    ~QM_Tweaker() override;
    // The first word of the block's label line.
    static constexpr const char* kLabel = "Tweaker";

    // The "Tweaker" block; the context is not used.
    int32_t Read(std::istream& stream, StreamContext context) override;
    int32_t Write(std::ostream& stream, StreamContext context) override;
    // The same block for a reader that has looked for the label line
    // already: the stream stands just after it, its lines counted, or
    // labelFound is false when the stream has none.
    int32_t ReadAfterLabel(std::istream& stream, bool labelFound);

    HookupServer* Owner() const { return owner_; }
    void SetOwner(HookupServer* owner) { owner_ = owner; }

    int32_t Count() const { return static_cast<int32_t>(tweaks_.size()); }
    QM_Tweak* First() const;
    QM_Tweak* Last() const;
    // None past the end or for a tweak that is not ours.
    QM_Tweak* Next(const QM_Tweak* tweak) const;
    // The first tweak with exactly that name; none for a missing or empty name.
    QM_Tweak* FindByName(const char* name) const;
    QM_Tweak* FindByNameAndKind(const char* name, int32_t kind) const;
    QM_Tweak* FindById(int32_t id) const;
    QM_Tweak* FirstOfKind(int32_t kind) const;
    QM_Tweak* NextOfKind(const QM_Tweak* tweak, int32_t kind) const;
    // The access index of the first tweak with that name, or -1 (no tweaks,
    // a missing or empty name, no match).
    int32_t IndexOf(const char* name) const;
    // None outside 0 to Count() - 1.
    QM_Tweak* AtIndex(int32_t index) const;

    // Takes the tweak and puts it right after `after`: at the front when
    // after is none, at the end when after is not ours. False for no tweak,
    // for a tweak already ours (which stays where it is) and, with the tweak
    // deleted, for no memory.
    bool Insert(std::unique_ptr<QM_Tweak> tweak, const QM_Tweak* after);
    // Takes a tweak of ours out, removes every hookup of the owner with the
    // tweak's id (unlinking its controls) and deletes it. Another tweak is
    // left alone.
    void Remove(QM_Tweak* tweak);
    void Clear();

    // Copies in every tweak of other whose name and kind are not here yet,
    // after marking every tweak of this tweaker as merged. Merging into
    // itself does nothing. False when a copy could not be made or kept.
    bool Merge(const QM_Tweaker& other);
    // Removes every tweak that no hookup of the owner reads; without an
    // owner, every tweak.
    void RemoveUnused();
    // Among tweaks that share a name, the first one marked merged (else the
    // first one) keeps it; the others become "<name>_1", "<name>_2" ... in
    // order. Clears every merged mark afterwards. Tweaks without a name are
    // left as they are.
    void MakeNamesUnique();
    // True when one of the node's controls is linked to the owner with the
    // tweak's id.
    bool IsUsedBy(ZephNode* node, const QM_Tweak* tweak) const;

  private:
    // The block's lines after its label; true when the read was fatal.
    bool ReadTweaks(std::istream& stream, BlockReport& report);
    // Position of a tweak of ours, or -1.
    int32_t PositionOf(const QM_Tweak* tweak) const;
    bool OwnerReads(int32_t id) const;
    void RemoveOwnerHookups(int32_t id);

    HookupServer* owner_ = nullptr;
    // The list in its order; being a vector it is also the index, so every
    // change of the list rebuilds the index with it.
    std::vector<std::unique_ptr<QM_Tweak>> tweaks_;
};
