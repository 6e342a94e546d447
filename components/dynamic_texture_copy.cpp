// Copies of component nodes: Clone makes a new node through the registry and
// fills it with CopyCommon, which converts colour, percent and bump controls
// when the output type changes.

#include <memory>
#include <new>
#include <string>

#include "components/component_registry.h"
#include "components/dynamic_texture.h"
#include "components/spline_value.h"
#include "fileformat/block_report.h"
#include "fileformat/message_list.h"
#include "model/control_copy.h"
#include "model/interface_description.h"
#include "model/node_map.h"

namespace {

// The control kind that follows an output type.
int32_t KindOfType(int32_t type) {
    // A type with no case of its own falls to kValueInteger instead of failing, so a converting
    // CopyCommon then searches the source for integer controls.
    switch (type) {
        case KVE_COLOR:
            return kValueColor;
        case KVE_PERCENT:
            return kValuePercent;
        case KVE_BUMP:
            return kValueBump;
        default:
            return kValueInteger;
    }
}

// Name, kind and linkable must all agree, and the first match in list order wins. Null means the
// source has no counterpart, which CopyCommon takes as a reason to keep the current value. The
// pointer is borrowed from the node's control list.
ComponentControl* FindMatch(T_DynamicTexture* node, const std::string& name, int32_t kind,
                            bool linkable) {
    for (const auto& control : node->Controls()) {
        if (control->name == name && control->kind == kind && control->linkable == linkable) {
            return control.get();
        }
    }
    return nullptr;
}

// Both controls must have their plain value, since both are dereferenced at once. Returns 0 for a
// pair of kinds it accepts and 1 for one it does not, and then the destination stays as it was.
int32_t CopyPlain(ComponentControl& to, const ComponentControl& from) {
    PlainControlValue& d = *to.plain;
    const PlainControlValue& s = *from.plain;
    switch (to.kind) {
        case kValueColor:
            if (from.kind == kValueColor) {
                d.color = s.color;
            } else if (from.kind == kValuePercent) {
                d.color = HeldColor(GreyOfUnit(s.number));
            } else if (from.kind != kValueBump) {
                return 1;
            }
            // A bump source also ends here: the pair is accepted, but nothing is written and the
            // colour keeps its value.
            return 0;
        case kValuePercent:
            if (from.kind == kValueColor) {
                // One number has to stand for three channels, so the hue is lost: taking the
                // result back to a colour gives a grey through GreyOfUnit.
                d.number = BrightestAsUnit(s.color.Color());
            } else if (from.kind == kValuePercent) {
                d.number = s.number;
            } else if (from.kind != kValueBump) {
                return 1;
            }
            return 0;
        case kValueBump:
            if (from.kind == kValueColor) {
                d.number = BrightestAsUnit(s.color.Color());
            } else if (from.kind == kValuePercent || from.kind == kValueBump) {
                // A percent goes into a bump unchanged, while the reverse pair in the case above
                // leaves the percent untouched.
                d.number = s.number;
            } else {
                return 1;
            }
            return 0;
        default:
            // These four fields are copied together, so the branch need not know which of them the
            // kind uses.
            d.integer = s.integer;
            d.number = s.number;
            d.truth = s.truth;
            d.text = s.text;
            return 0;
    }
}

// Chooses the copy function by the pair of destination and source kind, and passes map, list and
// context through so that links can be carried over. A pair without a conversion returns 1 and
// leaves the holder alone.
int32_t CopyLinked(ComponentControl& to, const ComponentControl& from, NodeMap* map, int32_t list,
                   HookupServer* context) {
    DataFlow* d = to.holder.get();
    DataFlow* s = from.holder.get();
    // Each case casts the holder to the kind it has: a cast to another
    // kind would be undefined even unused.
    switch (to.kind) {
        case kValueColor:
            switch (from.kind) {
                case kValueColor:
                    return CopyColorFromColor(static_cast<DFcolor*>(d), static_cast<DFcolor*>(s),
                                              map, list, context);
                case kValuePercent:
                    return CopyColorFromPercent(static_cast<DFcolor*>(d),
                                                static_cast<DFpercent*>(s), map, list, context);
                case kValueBump:
                    return CopyColorFromFloat(static_cast<DFcolor*>(d), static_cast<DFfloat*>(s),
                                              map, list, context);
                default:
                    return 1;
            }
        case kValuePercent:
            switch (from.kind) {
                case kValueColor:
                    return CopyPercentFromColor(static_cast<DFpercent*>(d),
                                                static_cast<DFcolor*>(s), map, list, context);
                case kValuePercent:
                    return CopyPercentFromPercent(static_cast<DFpercent*>(d),
                                                  static_cast<DFpercent*>(s), map, list, context);
                case kValueBump:
                    return CopyPercentFromFloat(static_cast<DFpercent*>(d),
                                                static_cast<DFfloat*>(s), map, list, context);
                default:
                    return 1;
            }
        case kValueBump:
            switch (from.kind) {
                case kValueColor:
                    // A bump takes the brightest channel, as a plain one does.
                    if (!s->IsLinked()) {
                        static_cast<DFfloat*>(d)->SetFloat(
                            BrightestAsUnit(static_cast<DFcolor*>(s)->GetColor()));
                        return 0;
                    }
                    return CopyFloatFromColor(static_cast<DFfloat*>(d), static_cast<DFcolor*>(s),
                                              map, list, context);
                case kValuePercent:
                    return CopyFloatFromPercent(static_cast<DFfloat*>(d),
                                                static_cast<DFpercent*>(s), map, list, context);
                case kValueBump:
                    return CopyFloatFromFloat(static_cast<DFfloat*>(d), static_cast<DFfloat*>(s),
                                              map, list, context);
                default:
                    return 1;
            }
        case kValueFloat:
            return CopyFloatFromFloat(static_cast<DFfloat*>(d), static_cast<DFfloat*>(s), map, list,
                                      context);
        case kValueInteger:
        case kValueSampling:
        case kValueMapping:
            // Sampling and mapping controls keep their value in a DFint just as integers do, so
            // one cast serves all three kinds.
            return CopyIntFromInt(static_cast<DFint*>(d), static_cast<DFint*>(s), map, list,
                                  context);
        case kValueBoolean:
            return CopyBoolFromBool(static_cast<DFbool*>(d), static_cast<DFbool*>(s), map, list,
                                    context);
        case kValueString:
            return CopyTextFromText(static_cast<DFstring*>(d), static_cast<DFstring*>(s), map, list,
                                    context);
        default:
            return 1;
    }
}

}  // namespace

// Works depth first: unless shallow is set, the nodes linked to the controls are cloned before
// this one, so the map already holds them when CopyCommon hands it to the link copies. Then the
// copy is created, filled and entered in the map, in that order.
int32_t T_DynamicTexture::Clone(NodeMap* map, int32_t requestedType, int32_t conversionFlag,
                                int32_t shallow) {
    if (map == nullptr) {
        return 1;
    }
    ComponentRegistry* registry = ComponentRegistry::Existing();
    BlockReport report;
    try {
        // Building the label allocates, hence the try. Without a registry, or when it has no name
        // to give, the names are empty and the label shrinks to " - ".
        const std::string label =
            (registry != nullptr ? registry->ClassName(ClassIndex()).value_or("") : "") + " - " +
            (registry != nullptr
                 ? registry->ComponentName(ClassIndex(), ComponentIndex()).value_or("")
                 : "");
        if (report.Open(BlockReport::kCopy, this, label.c_str(), -1) == kStatusFatal) {
            return kStatusFatal;
        }
    } catch (const std::bad_alloc&) {
        return kStatusFatal;
    }
    if (shallow == 0) {
        for (const auto& control : controls_) {
            if (control->holder == nullptr) {
                continue;
            }
            HookupServer* producer = control->holder->GetLinkServer();
            // A null producer and one that is not a ZephNode both come out as null here, and the
            // test below skips them.
            auto* node = dynamic_cast<ZephNode*>(producer);
            // A control of fixed kind is not converted, so neither is its producer. With
            // conversionFlag 1, a fixed control gives flag 0 and the same-kind list, any other
            // gives flag 1 and the converted list.
            const int32_t flag = control->fixedKind ? 0 : conversionFlag;
            const int32_t list = flag != 0 ? NodeMap::kConverted : NodeMap::kSameKind;
            // When one producer feeds two controls under the same list, it is cloned for the
            // first, and the second finds the entry here instead of making another copy.
            if (node == nullptr || map->Peek(list, producer) != nullptr) {
                continue;
            }
            const int32_t status = node->Clone(map, requestedType, flag, shallow);
            if (status == kStatusFatal) {
                report.Close();
                return kStatusFatal;
            }
            report.Count(status);
        }
    }
    // requestedType counts only while converting; otherwise the copy gets the type of this node.
    const int32_t type = conversionFlag != 0 ? requestedType : Type();
    std::unique_ptr<ZephNode> copy;
    if (registry == nullptr ||
        registry->CreateNodeByIndex(ClassIndex(), ComponentIndex(), type, 0, copy) != 0 ||
        copy == nullptr) {
        PostMessage(1, "Attempt to clone to an unsupported type");
        // No copy was made: the caller must not take this for success.
        report.Count(1);
        return report.Close();
    }
    // A clone is the same node of the texture on another thread.
    if (auto* same = dynamic_cast<T_DynamicTexture*>(copy.get())) {
        same->nonFiniteReported_ = nonFiniteReported_;
    }
    // Called on the new node with this one as the source, so the copy pulls its values in. On a
    // fatal status the unique_ptr still owns the copy and destroys it, and this function has not
    // yet entered it in the map.
    const int32_t status = copy->CopyCommon(this, map, conversionFlag);
    if (status == kStatusFatal) {
        report.Close();
        return kStatusFatal;
    }
    report.Count(status);
    const int32_t list = conversionFlag != 0 ? NodeMap::kConverted : NodeMap::kSameKind;
    // Ownership is given up only after Add has succeeded; on failure the copy is destroyed on
    // return.
    if (!map->Add(list, this, copy.get())) {
        report.Close();
        return kStatusFatal;
    }
    copy.release();  // the map's new side belongs to whoever pastes the copies
    return report.Close();
}

// Runs on the destination. A source that is null or of another class returns 1 before anything is
// changed. The order is base class, controls, the two grid values, then the component's own data.
int32_t T_DynamicTexture::CopyCommon(ZephNode* other, NodeMap* map, int32_t flag) {
    auto* source = dynamic_cast<T_DynamicTexture*>(other);
    if (source == nullptr) {
        return 1;
    }
    BlockReport report;
    if (report.Open(BlockReport::kCopy, this, "Common:", -1) == kStatusFatal) {
        return kStatusFatal;
    }
    // Counts each status and, for a fatal one, also closes the report, so the callers below only
    // have to return. Lesser problems are counted and the copying goes on.
    auto fatal = [&](int32_t status) {
        report.Count(status);
        if (status == kStatusFatal) {
            report.Close();
            return true;
        }
        return false;
    };
    if (fatal(QMTexture::CopyCommon(source, map, flag))) {
        return kStatusFatal;
    }
    // With flag 1 but equal types, controls are matched by their own kind, yet the list chosen
    // below is still kConverted, because Clone files producers there for a non-zero flag.
    const bool converting = flag == 1 && source->Type() != Type();
    HookupServer* context = LinkContext();
    try {
        for (const auto& control : controls_) {
            ComponentControl& to = *control;
            // The source's counterpart has the kind that follows the source's type. Going from
            // KVE_COLOR to KVE_PERCENT, a percent control therefore looks for a kValueColor
            // control, and the copy functions turn that colour into a percent.
            const int32_t kind = converting && !to.fixedKind ? KindOfType(source->Type()) : to.kind;
            ComponentControl* from = FindMatch(source, to.name, kind, to.linkable);
            if (from == nullptr && converting) {
                // The other names are tried in order and only while converting; the first one that
                // matches ends the search.
                for (const std::string& name : to.convertNames) {
                    from = FindMatch(source, name, kind, to.linkable);
                    if (from != nullptr) {
                        break;
                    }
                }
            }
            if (from == nullptr) {
                continue;  // keeps its value
            }
            int32_t status = 0;
            // The spline belongs to the node and not to the control, so the match found above only
            // shows that the source has such a control, and the data goes from one spline_ to the
            // other.
            if (to.kind == kValueSpline) {
                if (spline_ != nullptr && source->spline_ != nullptr &&
                    spline_.get() != source->spline_.get()) {
                    spline_->CopyFrom(*source->spline_);
                }
            } else if (to.holder != nullptr) {
                // Must follow the same rule as the list choice in Clone, or the copies of linked
                // producers would be looked up in the wrong list.
                const int32_t list =
                    flag != 0 && !to.fixedKind ? NodeMap::kConverted : NodeMap::kSameKind;
                status = CopyLinked(to, *from, map, list, context);
            } else {
                status = CopyPlain(to, *from);
            }
            if (fatal(status)) {
                return kStatusFatal;
            }
        }
        const int32_t same = NodeMap::kSameKind;
        // These two stay integers whatever the output type, so they use the same-kind list. The ||
        // stops at the first fatal status, so the report is closed once.
        if (fatal(CopyIntFromInt(&xGrids, &source->xGrids, map, same, context)) ||
            fatal(CopyIntFromInt(&yGrids, &source->yGrids, map, same, context))) {
            return kStatusFatal;
        }
    } catch (const std::bad_alloc&) {
        report.Close();
        return kStatusFatal;
    }
    // Takes the destination instance first and the source second, and is reached only if no
    // earlier step was fatal.
    copyComponent_(instance_, source->instance_);
    return report.Close();
}
