/*
 * Ties hookups to the holders that read them, and evaluates texture outputs at the consumer node's
 * current sample. A read enters through TextureSourceLink::Read, gets the sample from the shared
 * Hookup_TexInp and passes it to the producer node; without a sample it gives a default value.
 * Sample hookup and outputs know each other, so whichever goes first clears the tie.
 */
#include "model/hookups.h"

#include <algorithm>
#include <new>

#include "model/dataflow.h"
#include "model/hookup_server.h"
#include "model/qm_texture.h"
#include "model/zeph_node.h"

Hookup_DF::Hookup_DF(DataFlow* consumer, HookupServer* producer, int32_t id)
    : consumer_(consumer), producer_(producer), id_(id) {}

Hookup_DF::Hookup_DF(DataFlow* consumer, HookupServer* producer, int32_t id, InterfaceKind kind)
    : consumer_(consumer), producer_(producer), id_(id), servesKind_(true), kind_(kind) {}

Hookup_DF::~Hookup_DF() {
    // The consumer's Unlink asks the producer to remove us; the producer has
    // already taken us off its list, so nothing is deleted twice.
    if (consumer_ != nullptr && consumer_->link_ == this) {
        consumer_->Unlink();
    }
    // ForgetLink is used here because a reader is not the recorded consumer, so there is no
    // removal to ask the producer for.
    for (DataFlow* reader : readers_) {
        reader->ForgetLink(this);
    }
}

// On false the reader is not recorded and would not be told when this hookup goes. A holder added
// twice is stored twice, and RemoveReader takes off one entry per call.
bool Hookup_DF::AddReader(DataFlow* reader) {
    try {
        readers_.push_back(reader);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void Hookup_DF::RemoveReader(DataFlow* reader) {
    auto found = std::find(readers_.begin(), readers_.end(), reader);
    if (found != readers_.end()) {
        readers_.erase(found);
    }
}

Hookup_TexInp* ConsumerTextureInput(HookupServer* context) {
    if (context == nullptr) {
        return nullptr;
    }
    // The cast turns both a null hookup and one of another type into none.
    return dynamic_cast<Hookup_TexInp*>(context->GetTextureInputHookup(nullptr, 0, nullptr));
}

ColorRGB Hookup_Color::GetUnitValue() {
    const ColorRGB* color = GetValue();
    return color != nullptr ? ColorToUnit(*color) : ColorRGB{};
}

Hookup_TexInp::~Hookup_TexInp() {
    // Output hookups that evaluate at this sample cannot outlive it: their
    // producers remove them, which unlinks their consumers.
    while (!dependents_.empty()) {
        TextureSourceLink* dependent = dependents_.back();
        dependents_.pop_back();
        // Cleared before the removal, which deletes the owner and its link with it; the link's
        // destructor then leaves dependents_ alone while this loop works on it.
        dependent->source_ = nullptr;
        Hookup_DF* owner = dependent->owner_;
        // An owner without a consumer is not removed; its link just gives no sample from now on.
        if (owner->Consumer() != nullptr) {
            owner->Producer()->RemoveHookup(owner);
        }
    }
}

TextureSourceLink::TextureSourceLink(Hookup_DF* owner, Hookup_TexInp* source)
    : owner_(owner), source_(nullptr) {
    if (source == nullptr) {
        return;
    }
    // source_ is set only after the push succeeds, so Attached means that the source knows this
    // link and will clear it.
    try {
        source->dependents_.push_back(this);
        source_ = source;
    } catch (const std::bad_alloc&) {
        source_ = nullptr;
    }
}

TextureSourceLink::~TextureSourceLink() {
    if (source_ != nullptr) {
        auto& list = source_->dependents_;
        auto found = std::find(list.begin(), list.end(), this);
        if (found != list.end()) {
            list.erase(found);
        }
    }
}

Hookup_Color_Texture::Hookup_Color_Texture(DataFlow* consumer, ZephNode* producer, int32_t id,
                                           Hookup_TexInp* source)
    : Hookup_Color(consumer, producer, id), node_(producer), link_(this, source) {}

// read must live until the evaluation ends, as its destructor reopens the link. In a loop the
// inner call puts the default colour in result_, and the outer call overwrites it afterwards.
const ColorRGB* Hookup_Color_Texture::GetValue() {
    const TextureSourceLink::Read read(link_);
    SampleRecord* sample = read.Sample();
    result_ = sample != nullptr ? node_->EvaluateColor(sample) : ColorRGB{};
    return &result_;
}

// Uses the same link_ as GetValue, so a loop that mixes the two scales ends as well.
ColorRGB Hookup_Color_Texture::GetUnitValue() {
    const TextureSourceLink::Read read(link_);
    SampleRecord* sample = read.Sample();
    return sample != nullptr ? node_->EvaluateUnitColor(sample) : ColorRGB{};
}

Hookup_Percent_Texture::Hookup_Percent_Texture(DataFlow* consumer, ZephNode* producer, int32_t id,
                                               Hookup_TexInp* source)
    : Hookup_Percent(consumer, producer, id), node_(producer), link_(this, source) {}

float Hookup_Percent_Texture::GetValue() {
    const TextureSourceLink::Read read(link_);
    SampleRecord* sample = read.Sample();
    result_ = sample != nullptr ? node_->EvaluatePercent(sample) : 0.0f;
    return result_;
}

Hookup_Float_Texture::Hookup_Float_Texture(DataFlow* consumer, ZephNode* producer, int32_t id,
                                           Hookup_TexInp* source)
    : Hookup_DFfloat(consumer, producer, id), node_(producer), link_(this, source) {}

// A float output is the producer's bump value at the sample.
float Hookup_Float_Texture::GetValue() {
    const TextureSourceLink::Read read(link_);
    SampleRecord* sample = read.Sample();
    result_ = sample != nullptr ? node_->EvaluateBump(sample) : 0.0f;
    return result_;
}

Hookup_Point_Texture::Hookup_Point_Texture(DataFlow* consumer, QMTexture* producer, int32_t id,
                                           Hookup_TexInp* source)
    : Hookup_Point(consumer, producer, id), node_(producer), link_(this, source) {}

// The address is that of result_, so a caller that needs the point beyond the next read must copy
// it.
const Vec3* Hookup_Point_Texture::GetValue() {
    const TextureSourceLink::Read read(link_);
    SampleRecord* sample = read.Sample();
    result_ = sample != nullptr ? node_->EvaluatePoint(sample) : Vec3{};
    return &result_;
}
