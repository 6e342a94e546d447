#include "components/t_missing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <istream>
#include <new>
#include <string>

#include "fileformat/line_reader.h"
#include "fileformat/message_list.h"
#include "model/control_copy.h"
#include "model/link_text.h"
#include "model/node_map.h"
#include "model/node_table.h"

namespace {

// A cross of full value along both diagonals of the centre part of every
// unit cell in x and y, fading to 0 within 0.2 of them, 0 elsewhere.
float PlaceholderPattern(const SampleRecord* sample) {
    if (sample == nullptr) {
        return 0.0f;
    }
    const Vec3& point = sample->point;
    const float u = 2.0f * (point.x - std::floor(point.x) - 0.5f);
    const float w = 2.0f * (point.y - std::floor(point.y) - 0.5f);
    constexpr float kInverseRoot2 = 0.70710678f;
    // Distances to the lines u = w and u = -w.
    float d = std::min(std::fabs(u - w), std::fabs(u + w)) * kInverseRoot2;
    // How far the point lies outside the centre square of half-width 0.5.
    const float e = std::max({0.0f, std::fabs(u) - 0.5f, std::fabs(w) - 0.5f});
    d = std::max(d, e);
    const float t = 1.0f - std::clamp(5.0f * d, 0.0f, 1.0f);
    const float v = t * t * t * (t * (6.0f * t - 15.0f) + 10.0f);
    // A point that is not a number (an infinite coordinate) shows black.
    return std::isfinite(v) ? v : 0.0f;
}

template <class Holder>
void AppendProducers(const std::vector<std::unique_ptr<Holder>>& holders, NodeList* list,
                     bool* fine) {
    for (const auto& holder : holders) {
        HookupServer* producer = holder->GetLinkServer();
        if (*fine && producer != nullptr) {
            *fine = list->Append(producer);
        }
    }
}

// Clones the producers of the holders that the map does not hold yet.
template <class Holder>
int32_t CloneProducers(const std::vector<std::unique_ptr<Holder>>& holders, NodeMap* map,
                       int32_t requestedType, int32_t shallow) {
    for (const auto& holder : holders) {
        HookupServer* producer = holder->GetLinkServer();
        auto* node = dynamic_cast<ZephNode*>(producer);
        if (node == nullptr || map->Peek(NodeMap::kSameKind, producer) != nullptr) {
            continue;
        }
        if (node->Clone(map, requestedType, 0, shallow) == kStatusFatal) {
            return kStatusFatal;
        }
    }
    return kStatusClean;
}

// Adds count fresh holders; false when memory ran out.
template <class Holder>
bool AddHolders(std::vector<std::unique_ptr<Holder>>* holders, size_t count) {
    try {
        for (size_t i = 0; i < count; ++i) {
            holders->push_back(std::make_unique<Holder>());
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Copies the i-th holder of source into the i-th of destination for every
// i both have; 2 when a copy was fatal, else 0.
template <class Holder, class Copy>
int32_t CopyHolders(std::vector<std::unique_ptr<Holder>>* destination,
                    const std::vector<std::unique_ptr<Holder>>& source, NodeMap* map,
                    HookupServer* context, Copy copy) {
    const size_t count = std::min(destination->size(), source.size());
    for (size_t i = 0; i < count; ++i) {
        if (copy((*destination)[i].get(), source[i].get(), map, NodeMap::kSameKind, context) ==
            kStatusFatal) {
            return kStatusFatal;
        }
    }
    return kStatusClean;
}

}  // namespace

T_Missing::T_Missing(int32_t classIndex, int32_t componentIndex, int32_t type)
    : QMTexture(type, kSourceTexture) {
    SetClassIndex(classIndex);
    SetComponentIndex(componentIndex);
}

NodeList* T_Missing::ListInputNodes() {
    auto* list = new (std::nothrow) NodeList;
    if (list == nullptr) {
        return nullptr;
    }
    bool fine = true;
    AppendProducers(colorHolders_, list, &fine);
    AppendProducers(percentHolders_, list, &fine);
    AppendProducers(bumpHolders_, list, &fine);
    if (!fine) {
        delete list;
        return nullptr;
    }
    list->Rewind();
    return list;
}

InterfaceList* T_Missing::ListInterfaces_Float(HookupServer* context) {
    return Type() == KVE_BUMP ? QMTexture::ListInterfaces_Float(context) : nullptr;
}

Hookup_DF* T_Missing::MakeHookup_Float(DataFlow* consumer, int32_t id, HookupServer* context) {
    return Type() == KVE_BUMP ? QMTexture::MakeHookup_Float(consumer, id, context) : nullptr;
}

InterfaceList* T_Missing::ListInterfaces_Color(HookupServer* context) {
    return Type() == KVE_COLOR ? QMTexture::ListInterfaces_Color(context) : nullptr;
}

Hookup_DF* T_Missing::MakeHookup_Color(DataFlow* consumer, int32_t id, HookupServer* context) {
    return Type() == KVE_COLOR ? QMTexture::MakeHookup_Color(consumer, id, context) : nullptr;
}

InterfaceList* T_Missing::ListInterfaces_Percent(HookupServer* context) {
    return Type() == KVE_PERCENT ? QMTexture::ListInterfaces_Percent(context) : nullptr;
}

Hookup_DF* T_Missing::MakeHookup_Percent(DataFlow* consumer, int32_t id, HookupServer* context) {
    return Type() == KVE_PERCENT ? QMTexture::MakeHookup_Percent(consumer, id, context) : nullptr;
}

InterfaceList* T_Missing::ListInterfaces_Point(HookupServer*) {
    return nullptr;
}

Hookup_DF* T_Missing::MakeHookup_Point(DataFlow*, int32_t, HookupServer*) {
    return nullptr;
}

int32_t T_Missing::Read(std::istream& stream, StreamContext context) {
    NodeTable* table = context.Nodes();
    HookupServer* linkContext = LinkContext();
    char line[kLineBufferSize];
    ReadLine(stream, line);
    if (MatchWord(line, "{", 1) == kStatusFatal) {
        return kStatusFatal;
    }
    // Whatever the file holds, only the plain node line is taken: the
    // missing component's transform lines are skipped with its controls.
    if (ZephNode::Read(stream, context) == kStatusFatal) {
        return kStatusFatal;
    }
    try {
        while (ReadLine(stream, line) && !FirstWordIs(line, "}")) {
            if (std::strstr(line, "Link_To") == nullptr) {
                continue;
            }
            const std::string name(FirstWord(line));
            // One line may feed several holders: each kind's reader reports
            // what it cannot link, and the holder is kept either way.
            if (std::strstr(line, "Color") != nullptr) {
                colorHolders_.push_back(std::make_unique<DFcolor>());
                if (ReadLinkedColor(line, name.c_str(), colorHolders_.back().get(), table,
                                    linkContext) == kStatusFatal) {
                    return kStatusFatal;
                }
            }
            if (std::strstr(line, "Percent") != nullptr) {
                percentHolders_.push_back(std::make_unique<DFpercent>());
                if (ReadLinkedPercent(line, name.c_str(), percentHolders_.back().get(), table,
                                      linkContext) == kStatusFatal) {
                    return kStatusFatal;
                }
            }
            if (std::strstr(line, "Bump") != nullptr) {
                bumpHolders_.push_back(std::make_unique<DFfloat>());
                if (ReadLinkedFloat(line, name.c_str(), bumpHolders_.back().get(), table,
                                    linkContext) == kStatusFatal) {
                    return kStatusFatal;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        return kStatusFatal;
    }
    return kStatusClean;
}

int32_t T_Missing::Write(std::ostream&, StreamContext) {
    // The missing component's controls are unknown, so there is no entry
    // that could be read back as that component.
    return kStatusClean;
}

int32_t T_Missing::BindDocument(ZephNode*) {
    return 0;
}

int32_t T_Missing::Clone(NodeMap* map, int32_t requestedType, int32_t conversionFlag,
                         int32_t shallow) {
    if (conversionFlag != 0) {
        return 1;
    }
    if (map == nullptr) {
        return 1;
    }
    if (shallow == 0) {
        if (CloneProducers(colorHolders_, map, requestedType, shallow) == kStatusFatal ||
            CloneProducers(percentHolders_, map, requestedType, shallow) == kStatusFatal ||
            CloneProducers(bumpHolders_, map, requestedType, shallow) == kStatusFatal) {
            return kStatusFatal;
        }
    }
    auto* copy = new (std::nothrow) T_Missing(ClassIndex(), ComponentIndex(), Type());
    if (copy == nullptr) {
        return kStatusFatal;
    }
    if (!AddHolders(&copy->colorHolders_, colorHolders_.size()) ||
        !AddHolders(&copy->percentHolders_, percentHolders_.size()) ||
        !AddHolders(&copy->bumpHolders_, bumpHolders_.size()) ||
        copy->CopyCommon(this, map, 0) == kStatusFatal ||
        !map->Add(NodeMap::kSameKind, this, copy)) {
        delete copy;
        return kStatusFatal;
    }
    return kStatusClean;
}

int32_t T_Missing::CopyCommon(ZephNode* other, NodeMap* map, int32_t flag) {
    auto* source = dynamic_cast<T_Missing*>(other);
    if (source == nullptr) {
        return 1;
    }
    if (QMTexture::CopyCommon(source, map, flag) == kStatusFatal) {
        return kStatusFatal;
    }
    HookupServer* context = LinkContext();
    if (CopyHolders(&colorHolders_, source->colorHolders_, map, context, CopyColorFromColor) ==
            kStatusFatal ||
        CopyHolders(&percentHolders_, source->percentHolders_, map, context,
                    CopyPercentFromPercent) == kStatusFatal ||
        CopyHolders(&bumpHolders_, source->bumpHolders_, map, context, CopyFloatFromFloat) ==
            kStatusFatal) {
        return kStatusFatal;
    }
    return kStatusClean;
}

ColorRGB T_Missing::EvaluateColor(SampleRecord* sample) {
    return ColorRGB{PlaceholderPattern(sample) * 255.0f, 0.0f, 0.0f};
}

float T_Missing::EvaluatePercent(SampleRecord* sample) {
    return PlaceholderPattern(sample);
}

float T_Missing::EvaluateBump(SampleRecord* sample) {
    return PlaceholderPattern(sample);
}
