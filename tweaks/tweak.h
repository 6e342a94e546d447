#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "model/interface_description.h"
#include "model/stream_server.h"

// A named, typed value that belongs to a document. Nodes link to it through
// the document's interfaces, under its name and id; hookups read its current
// value whenever they are read.
//
// The kind is a value kind (kValueInteger ... kValueMapping); kinds 7
// (transform) and 10 (spline) have no tweak class.
class QM_Tweak : public StreamServer {
  public:
    QM_Tweak(const QM_Tweak&) = delete;
    QM_Tweak& operator=(const QM_Tweak&) = delete;

    ~QM_Tweak() override = default;
    // One value line labelled "Tweak"; the context is not used.
    int32_t Read(std::istream& stream, StreamContext context) override = 0;
    int32_t Write(std::ostream& stream, StreamContext context) override = 0;

    // A new tweak of the class for kind with a copy of name (no name when the
    // name is empty) and a new id. None for a kind without a class, a missing
    // name, or no memory.
    static std::unique_ptr<QM_Tweak> CreateTweak(const char* name, int32_t kind);
    // CreateTweak with the tweak's name and kind, then its value copied; the
    // copy has a new id.
    static std::unique_ptr<QM_Tweak> CopyTweak(const QM_Tweak& tweak);

    int32_t Kind() const { return kind_; }
    // The name, or none.
    const char* Name() const { return name_ ? name_->c_str() : nullptr; }
    bool HasName() const { return name_.has_value(); }
    // Replaces the name with a copy; an empty or missing text leaves it (and
    // so does a lack of memory). True when the name was replaced.
    bool SetName(const char* text);
    int32_t Id() const { return id_; }
    bool Merged() const { return merged_; }
    void SetMerged(bool merged) { merged_ = merged; }

    // The id the next tweak will take (the process-wide counter).
    static int32_t PeekNextId();
    // The counter's step: up by one, back to 100 after the largest i32.
    static int32_t FollowingId(int32_t id);

  protected:
    QM_Tweak(int32_t kind, const char* name);
    // Copies the value of a tweak of the same class.
    virtual void CopyValue(const QM_Tweak& from) = 0;

  private:
    const int32_t kind_;
    std::optional<std::string> name_;
    const int32_t id_;
    bool merged_ = false;
};

// The file word of a tweak kind ("IF_INT" ... "IF_MAPPING"), or none.
const char* TweakFileWord(int32_t kind);
// The kind whose file word is exactly word, or -1.
int32_t TweakKindOfWord(const char* word);
