#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/interface_description.h"
#include "model/sample_record.h"
#include "values/color_rgb.h"
#include "values/vec3.h"

class DataFlow;
class HookupServer;
class ZephNode;
class QMTexture;
class TextureSourceLink;
class Hookup_Color_Texture;
class Hookup_Percent_Texture;

// The link between a producer's output interface and a consumer holder. The
// producer makes it, keeps it in its hookup list and is the only one that
// deletes it. Reads pull: GetValue fetches the value when asked.
//
// A hookup made without a consumer is shared (trigger and texture-input
// hookups): holders that read it register as its readers and are told when
// it goes, so no order of destruction leaves one pointing at it.
class Hookup_DF {
  public:
    // A hookup that serves no holder kind (the texture-input hookup).
    Hookup_DF(DataFlow* consumer, HookupServer* producer, int32_t id);
    // A hookup whose value type serves holders of that kind (the middle
    // classes below pass theirs).
    Hookup_DF(DataFlow* consumer, HookupServer* producer, int32_t id, InterfaceKind kind);
    Hookup_DF(const Hookup_DF&) = delete;
    Hookup_DF& operator=(const Hookup_DF&) = delete;
    // Tells the consumer (and every reader) to forget this hookup.
    virtual ~Hookup_DF();

    DataFlow* Consumer() const { return consumer_; }
    HookupServer* Producer() const { return producer_; }
    int32_t Id() const { return id_; }
    // Whether a holder of that kind can read this hookup's value type; the
    // same answer as a cast to the kind's middle class, without the cast.
    bool Serves(InterfaceKind kind) const { return servesKind_ && kind_ == kind; }

    // Readers: holders that read this hookup without being its consumer.
    bool AddReader(DataFlow* reader);
    void RemoveReader(DataFlow* reader);
    int32_t ReaderCount() const { return static_cast<int32_t>(readers_.size()); }

  private:
    DataFlow* const consumer_;
    HookupServer* const producer_;
    const int32_t id_;
    const bool servesKind_ = false;
    const InterfaceKind kind_ = InterfaceKind::Int;
    std::vector<DataFlow*> readers_;

    // The place in the hookup list of the server that keeps this hookup
    // (none while it is in no list).
    friend class HookupServer;
    HookupServer* listedBy_ = nullptr;
    Hookup_DF* previous_ = nullptr;
    Hookup_DF* next_ = nullptr;
};

// The middle classes fix the value type.
class Hookup_DFint : public Hookup_DF {
  public:
    Hookup_DFint(DataFlow* consumer, HookupServer* producer, int32_t id)
        : Hookup_DF(consumer, producer, id, InterfaceKind::Int) {}
    virtual int32_t GetValue() = 0;
};

class Hookup_DFfloat : public Hookup_DF {
  public:
    Hookup_DFfloat(DataFlow* consumer, HookupServer* producer, int32_t id)
        : Hookup_DF(consumer, producer, id, InterfaceKind::Float) {}
    virtual float GetValue() = 0;
};

class Hookup_DFbool : public Hookup_DF {
  public:
    Hookup_DFbool(DataFlow* consumer, HookupServer* producer, int32_t id)
        : Hookup_DF(consumer, producer, id, InterfaceKind::Bool) {}
    virtual bool GetValue() = 0;
};

class Hookup_DFstring : public Hookup_DF {
  public:
    Hookup_DFstring(DataFlow* consumer, HookupServer* producer, int32_t id)
        : Hookup_DF(consumer, producer, id, InterfaceKind::String) {}
    // The text, or none when there is no text.
    virtual const char* GetValue() = 0;
};

class Hookup_Color : public Hookup_DF {
  public:
    Hookup_Color(DataFlow* consumer, HookupServer* producer, int32_t id)
        : Hookup_DF(consumer, producer, id, InterfaceKind::Color) {}
    // Valid until the next read of the same hookup.
    virtual const ColorRGB* GetValue() = 0;
    // The value on the 0 to 1 scale. By default GetValue's, converted; a
    // producer that has the value on that scale answers without converting.
    virtual ColorRGB GetUnitValue();
    // This hookup when it is the texture output of a producer that its own
    // layer reads without the virtual calls (Hookup_Color_Texture::
    // MarkDirect), else none.
    Hookup_Color_Texture* DirectOutput();

  protected:
    bool direct_ = false;
};

class Hookup_Percent : public Hookup_DF {
  public:
    Hookup_Percent(DataFlow* consumer, HookupServer* producer, int32_t id)
        : Hookup_DF(consumer, producer, id, InterfaceKind::Percent) {}
    // A fraction.
    virtual float GetValue() = 0;
    // As Hookup_Color::DirectOutput.
    Hookup_Percent_Texture* DirectOutput();

  protected:
    bool direct_ = false;
};

class Hookup_Point : public Hookup_DF {
  public:
    Hookup_Point(DataFlow* consumer, HookupServer* producer, int32_t id)
        : Hookup_DF(consumer, producer, id, InterfaceKind::Point) {}
    virtual const Vec3* GetValue() = 0;
};

class Hookup_Vec3 : public Hookup_DF {
  public:
    Hookup_Vec3(DataFlow* consumer, HookupServer* producer, int32_t id)
        : Hookup_DF(consumer, producer, id, InterfaceKind::Vector) {}
    virtual const Vec3* GetValue() = 0;
};

// Hands out the current sample of a texture node. Shared by every output
// hookup that other nodes make from that node's outputs; when it goes, those
// output hookups are removed by their producers (their consumers unlink).
class Hookup_TexInp : public Hookup_DF {
  public:
    using Hookup_DF::Hookup_DF;
    ~Hookup_TexInp() override;
    virtual SampleRecord* GetValue() = 0;

  private:
    friend class TextureSourceLink;
    std::vector<TextureSourceLink*> dependents_;
};

// The consuming node's texture-input hookup (its current sample), from a
// link context; none for a context that is no texture node.
Hookup_TexInp* ConsumerTextureInput(HookupServer* context);

// Generic hookups: read a field that the producer keeps, by value for
// numbers and by address for colours and vectors.
template <typename Base, typename Field>
class Hookup_GenericField : public Base {
  public:
    using Value = decltype(std::declval<Base&>().GetValue());

    Hookup_GenericField(DataFlow* consumer, HookupServer* producer, int32_t id, const Field* source)
        : Base(consumer, producer, id), source_(source) {}

    Value GetValue() override {
        if constexpr (std::is_pointer_v<Value>) {
            return source_;
        } else {
            return *source_;
        }
    }

  private:
    const Field* const source_;
};

using Hookup_Generic_Int = Hookup_GenericField<Hookup_DFint, int32_t>;
using Hookup_Generic_Float = Hookup_GenericField<Hookup_DFfloat, float>;
using Hookup_Generic_Color = Hookup_GenericField<Hookup_Color, ColorRGB>;
using Hookup_Generic_Percent = Hookup_GenericField<Hookup_Percent, float>;
using Hookup_Generic_Point = Hookup_GenericField<Hookup_Point, Vec3>;
using Hookup_Generic_Vec3 = Hookup_GenericField<Hookup_Vec3, Vec3>;

// A texture node's own sample, handed to the producers it reads from.
class Hookup_TexInp_Texture : public Hookup_TexInp {
  public:
    Hookup_TexInp_Texture(DataFlow* consumer, HookupServer* producer, int32_t id,
                          SampleRecord* source)
        : Hookup_TexInp(consumer, producer, id), source_(source) {}
    SampleRecord* GetValue() override { return source_; }

  private:
    SampleRecord* const source_;
};

// The tie between a texture output hookup and the consumer node's
// texture-input hookup it reads the sample from.
class TextureSourceLink {
  public:
    TextureSourceLink(Hookup_DF* owner, Hookup_TexInp* source);
    TextureSourceLink(const TextureSourceLink&) = delete;
    TextureSourceLink& operator=(const TextureSourceLink&) = delete;
    ~TextureSourceLink();

    // False when the tie could not be recorded (the hookup must not be used).
    bool Attached() const { return source_ != nullptr; }
    // The consumer node's current sample, or none once its node is gone.
    SampleRecord* Sample() const { return source_ != nullptr ? source_->GetValue() : nullptr; }

    // One read of the owner. A file can link nodes in a loop (a node to its
    // own output, or two nodes to each other); a read that comes back to the
    // same hookup while it is still under way sees no sample, so the owner
    // gives its neutral value instead of recursing without end.
    class Read {
      public:
        explicit Read(TextureSourceLink& link)
            : link_(link), entered_(!link.reading_), sample_(entered_ ? link.Sample() : nullptr) {
            link_.reading_ = true;
        }
        ~Read() {
            if (entered_) {
                link_.reading_ = false;
            }
        }
        Read(const Read&) = delete;
        Read& operator=(const Read&) = delete;
        SampleRecord* Sample() const { return sample_; }

      private:
        TextureSourceLink& link_;
        const bool entered_;
        SampleRecord* const sample_;
    };

  private:
    friend class Hookup_TexInp;
    Hookup_DF* const owner_;
    Hookup_TexInp* source_;
    bool reading_ = false;
};

// Texture outputs: evaluate the producer at the consumer node's current
// sample on every read and keep the result until the next read.
class Hookup_Color_Texture : public Hookup_Color {
  public:
    Hookup_Color_Texture(DataFlow* consumer, ZephNode* producer, int32_t id, Hookup_TexInp* source);
    const ColorRGB* GetValue() override;
    // The producer's colour on the 0 to 1 scale, without the round trip
    // through 0 to 255 (EvaluateUnitColor).
    ColorRGB GetUnitValue() override;
    bool Attached() const { return link_.Attached(); }

    // For a producer whose own layer reads its outputs without the virtual
    // calls (the component node): it marks the outputs it makes, and that
    // layer's read evaluates Node() at SourceLink()'s sample itself.
    void MarkDirect() { direct_ = true; }
    ZephNode* Node() const { return node_; }
    TextureSourceLink& SourceLink() { return link_; }

  private:
    ZephNode* const node_;
    TextureSourceLink link_;
    ColorRGB result_;
};

inline Hookup_Color_Texture* Hookup_Color::DirectOutput() {
    return direct_ ? static_cast<Hookup_Color_Texture*>(this) : nullptr;
}

class Hookup_Percent_Texture : public Hookup_Percent {
  public:
    Hookup_Percent_Texture(DataFlow* consumer, ZephNode* producer, int32_t id,
                           Hookup_TexInp* source);
    float GetValue() override;
    bool Attached() const { return link_.Attached(); }

    // As Hookup_Color_Texture's.
    void MarkDirect() { direct_ = true; }
    ZephNode* Node() const { return node_; }
    TextureSourceLink& SourceLink() { return link_; }

  private:
    ZephNode* const node_;
    TextureSourceLink link_;
    float result_ = 0.0f;
};

inline Hookup_Percent_Texture* Hookup_Percent::DirectOutput() {
    return direct_ ? static_cast<Hookup_Percent_Texture*>(this) : nullptr;
}

class Hookup_Float_Texture : public Hookup_DFfloat {
  public:
    Hookup_Float_Texture(DataFlow* consumer, ZephNode* producer, int32_t id, Hookup_TexInp* source);
    float GetValue() override;
    bool Attached() const { return link_.Attached(); }

  private:
    ZephNode* const node_;
    TextureSourceLink link_;
    float result_ = 0.0f;
};

class Hookup_Point_Texture : public Hookup_Point {
  public:
    Hookup_Point_Texture(DataFlow* consumer, QMTexture* producer, int32_t id,
                         Hookup_TexInp* source);
    const Vec3* GetValue() override;
    bool Attached() const { return link_.Attached(); }

  private:
    QMTexture* const node_;
    TextureSourceLink link_;
    Vec3 result_;
};
