#pragma once

#include <cstdint>
#include <string>

#include "model/hookups.h"
#include "model/interface_description.h"
#include "values/color_rgb.h"
#include "values/held_color.h"
#include "values/vec3.h"

class HookupServer;
class Hookup_DF;

// A typed input holder: keeps its own constant and, optionally, a link (a
// hookup owned by the producer) through which reads fetch the live value.
// The holder never owns its hookup.
//
// The link context passed to ListInterfaces and Link is the consuming node's
// hookup-server facet (ZephNode::LinkContext()); texture producers ask it for
// the consumer's texture-input hookup.
class DataFlow {
  public:
    DataFlow(const DataFlow&) = delete;
    DataFlow& operator=(const DataFlow&) = delete;

    // Unlinks, then releases the own value.
    virtual ~DataFlow();
    // The producer's interfaces of this holder's kind; the caller owns the
    // list. None without a producer.
    virtual InterfaceList* ListInterfaces(HookupServer* producer, HookupServer* context);
    // Unlinks, then asks the producer for a hookup of this kind to id.
    // 0 when linked (or when no producer was given), 1 when none was made.
    virtual int32_t Link(HookupServer* producer, int32_t id, HookupServer* context);
    // Forgets the hookup and has its producer remove it.
    virtual void Unlink();

    HookupServer* GetLinkServer() const;
    // -1 when unlinked.
    int32_t GetLinkId() const;
    bool IsLinked() const { return GetLinkServer() != nullptr; }

    InterfaceKind Kind() const { return kind_; }
    // The hookup that feeds this holder, or none.
    Hookup_DF* LinkHookup() const { return link_; }

  protected:
    explicit DataFlow(InterfaceKind kind) : kind_(kind) {}

    Hookup_DF* link_ = nullptr;

  private:
    friend class Hookup_DF;
    // Called by a hookup that this holder reads without being its recorded
    // consumer (a shared hookup) when that hookup goes away.
    void ForgetLink(Hookup_DF* hookup);

    const InterfaceKind kind_;
};

// The getters are inline: they sit on the per-sample path. When linked they
// read through the hookup, which Link made sure is of the holder's kind.

class DFint : public DataFlow {
  public:
    DFint() : DataFlow(InterfaceKind::Int) {}
    explicit DFint(int32_t value) : DataFlow(InterfaceKind::Int), value_(value) {}
    int32_t GetInt() const {
        return link_ != nullptr ? static_cast<Hookup_DFint*>(link_)->GetValue() : value_;
    }
    void SetInt(int32_t value);

  private:
    int32_t value_ = 0;
};

class DFfloat : public DataFlow {
  public:
    DFfloat() : DataFlow(InterfaceKind::Float) {}
    explicit DFfloat(float value) : DataFlow(InterfaceKind::Float), value_(value) {}
    float GetFloat() const {
        return link_ != nullptr ? static_cast<Hookup_DFfloat*>(link_)->GetValue() : value_;
    }
    void SetFloat(float value);

  private:
    float value_ = 0.0f;
};

class DFbool : public DataFlow {
  public:
    DFbool() : DataFlow(InterfaceKind::Bool) {}
    explicit DFbool(bool value) : DataFlow(InterfaceKind::Bool), value_(value) {}
    bool GetBool() const {
        return link_ != nullptr ? static_cast<Hookup_DFbool*>(link_)->GetValue() : value_;
    }
    void SetBool(bool value);

  private:
    bool value_ = false;
};

class DFstring : public DataFlow {
  public:
    DFstring() : DataFlow(InterfaceKind::String) {}
    // A linked holder whose hookup yields no text reads the empty text.
    std::string GetString() const;
    void SetString(const std::string& value);

  private:
    std::string value_;
};

// Keeps its own value on both scales (see HeldColor), so that a plug-in's
// read of an unlinked colour is a load.
class DFcolor : public DataFlow {
  public:
    DFcolor() : DataFlow(InterfaceKind::Color) {}
    explicit DFcolor(const ColorRGB& value) : DataFlow(InterfaceKind::Color), value_(value) {}
    // 0 to 255.
    ColorRGB GetColor() const {
        if (link_ == nullptr) {
            return value_.Color();
        }
        const ColorRGB* color = static_cast<Hookup_Color*>(link_)->GetValue();
        return color != nullptr ? *color : ColorRGB{};
    }
    // 0 to 1: what GetColor reads, converted at most once on the way.
    ColorRGB GetUnitColor() const {
        return link_ == nullptr ? value_.Unit() : static_cast<Hookup_Color*>(link_)->GetUnitValue();
    }
    void SetColor(const ColorRGB& value);

  private:
    HeldColor value_;
};

// Stores its value in the units of its range; readers and writers see a
// fraction of the range, which is kept ready so that a read is a load.
class DFpercent : public DataFlow {
  public:
    DFpercent() : DataFlow(InterfaceKind::Percent) {}
    // The fraction is clamped to 0..1; the range is 0..1.
    explicit DFpercent(float fraction);
    float GetPercent() const {
        return link_ != nullptr ? static_cast<Hookup_Percent*>(link_)->GetValue() : fraction_;
    }
    void SetPercent(float fraction);

    float Value() const { return value_; }
    float Minimum() const { return minimum_; }
    float Maximum() const { return maximum_; }
    // Sets the range; the stored value is kept as it is.
    void SetRange(float minimum, float maximum);

  private:
    // The fraction of the range that value_ is.
    void UpdateFraction();

    float value_ = 0.5f;
    float minimum_ = 0.0f;
    float maximum_ = 1.0f;
    float fraction_ = 0.5f;
};

class DFpoint : public DataFlow {
  public:
    DFpoint() : DataFlow(InterfaceKind::Point) {}
    explicit DFpoint(const Vec3& value) : DataFlow(InterfaceKind::Point), value_(value) {}
    Vec3 GetPoint() const {
        if (link_ == nullptr) {
            return value_;
        }
        const Vec3* point = static_cast<Hookup_Point*>(link_)->GetValue();
        return point != nullptr ? *point : Vec3{};
    }
    void SetPoint(const Vec3& value);

  private:
    Vec3 value_;
};

class DFvec3 : public DataFlow {
  public:
    DFvec3() : DataFlow(InterfaceKind::Vector) {}
    explicit DFvec3(const Vec3& value) : DataFlow(InterfaceKind::Vector), value_(value) {}
    Vec3 GetVector() const {
        if (link_ == nullptr) {
            return value_;
        }
        const Vec3* vector = static_cast<Hookup_Vec3*>(link_)->GetValue();
        return vector != nullptr ? *vector : Vec3{};
    }
    void SetVector(const Vec3& value);

  private:
    Vec3 value_;
};
