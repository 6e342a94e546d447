#include "components/t_missing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <istream>
#include <new>
#include <ostream>
#include <string>

#include "components/component_registry.h"
#include "fileformat/line_reader.h"
#include "fileformat/message_list.h"
#include "fileformat/text_scan.h"
#include "model/control_copy.h"
#include "model/link_text.h"
#include "model/node_map.h"
#include "model/node_table.h"
#include "model/texture_kind.h"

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

// Where the id of "<name> : Link_To <id> ..." stands in line, scanned as the
// link reader scans it; false when the line is not in that form.
bool FindLinkId(const char* line, size_t* begin, size_t* end, int32_t* id) {
    TextScan scan(line);
    if (!scan.Label()) {
        return false;
    }
    char word[kLineBufferSize];
    if (!scan.Word(word, sizeof word) || std::strcmp(word, "Link_To") != 0) {
        return false;
    }
    scan.Space();
    const char* start = scan.Position();
    if (!scan.Int(id)) {
        return false;
    }
    *begin = static_cast<size_t>(start - line);
    *end = static_cast<size_t>(scan.Position() - line);
    return true;
}

template <class Holder>
const DataFlow* HolderAt(const std::vector<std::unique_ptr<Holder>>& holders, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < holders.size()
               ? holders[static_cast<size_t>(index)].get()
               : nullptr;
}

// A renumbered id may lengthen a line that was as long as a line can be:
// its indentation gives way first, then its end.
void FitLine(std::string* text, size_t readLength) {
    constexpr size_t kLongest = kLineBufferSize - 2;
    if (text->size() <= readLength || text->size() <= kLongest) {
        return;
    }
    size_t excess = text->size() - kLongest;
    size_t indent = 0;
    while (indent < text->size() && indent < excess && IsLineSpace((*text)[indent])) {
        ++indent;
    }
    text->erase(0, indent);
    excess -= indent;
    text->resize(text->size() - excess);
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
    // Whatever the file holds, only the plain node line is read: the
    // missing component's transform lines are kept as text with its controls.
    if (ZephNode::Read(stream, context) == kStatusFatal) {
        return kStatusFatal;
    }
    try {
        keptLines_.clear();
        size_t keptChars = 0;
        while (ReadLine(stream, line) && !FirstWordIs(line, "}")) {
            const bool linkLine = std::strstr(line, "Link_To") != nullptr;
            const size_t length = std::strlen(line);
            // Link lines are always kept: without them the written file
            // would lose the placeholder's links.
            if (linkLine || keptChars + length <= kKeptTextLimit) {
                keptLines_.push_back(KeptLine{std::string(line, length)});
                keptChars += linkLine ? 0 : length;
            }
            if (!linkLine) {
                continue;
            }
            KeptLine& kept = keptLines_.back();
            int32_t id = 0;
            if (FindLinkId(line, &kept.idBegin, &kept.idEnd, &id) && table != nullptr) {
                // The reader's table holds the document with line -1.
                const NodeEntry* entry = table->FindById(id);
                kept.document = entry != nullptr && entry->line < 0;
            }
            const std::string name(FirstWord(line));
            // One line may feed several holders: each kind's reader reports
            // what it cannot link, and the holder is kept either way.
            if (std::strstr(line, "Color") != nullptr) {
                kept.color = static_cast<int32_t>(colorHolders_.size());
                colorHolders_.push_back(std::make_unique<DFcolor>());
                if (ReadLinkedColor(line, name.c_str(), colorHolders_.back().get(), table,
                                    linkContext) == kStatusFatal) {
                    return kStatusFatal;
                }
            }
            if (std::strstr(line, "Percent") != nullptr) {
                kept.percent = static_cast<int32_t>(percentHolders_.size());
                percentHolders_.push_back(std::make_unique<DFpercent>());
                if (ReadLinkedPercent(line, name.c_str(), percentHolders_.back().get(), table,
                                      linkContext) == kStatusFatal) {
                    return kStatusFatal;
                }
            }
            if (std::strstr(line, "Bump") != nullptr) {
                kept.bump = static_cast<int32_t>(bumpHolders_.size());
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

int32_t T_Missing::WrittenId(const KeptLine& kept, const NodeTable* table) const {
    // The holders made from the line follow its producer through deletion
    // and copying; the id read from the file named it only in that file.
    for (const DataFlow* holder :
         {HolderAt(colorHolders_, kept.color), HolderAt(percentHolders_, kept.percent),
          HolderAt(bumpHolders_, kept.bump)}) {
        if (holder != nullptr && holder->IsLinked()) {
            const NodeEntry* entry =
                table != nullptr ? table->FindByProducer(holder->GetLinkServer()) : nullptr;
            return entry != nullptr ? entry->id : -1;
        }
    }
    // No node of the written file can be meant, except the document.
    return kept.document ? 0 : -1;
}

int32_t T_Missing::Write(std::ostream& stream, StreamContext context) {
    const NodeTable* table = context.Nodes();
    try {
        const NodeEntry* entry = table != nullptr ? table->FindByNode(this) : nullptr;
        std::string text = "    ";
        if (ComponentRegistry* registry = ComponentRegistry::Existing()) {
            // The stored class name ends in the blank before the id.
            text += registry->ClassName(ClassIndex()).value_or("");
            text += std::to_string(entry != nullptr ? entry->id : -1) + " : " +
                    registry->ComponentName(ClassIndex(), ComponentIndex()).value_or("");
        } else {
            text += std::to_string(entry != nullptr ? entry->id : -1) + " : ";
        }
        text += std::string(" ") + KindWord(Type()) + "\n    {\n";
        stream.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (ZephNode::Write(stream, context) == kStatusFatal) {
            return kStatusFatal;
        }
        int32_t open = 0;
        for (const KeptLine& kept : keptLines_) {
            text = kept.text;
            if (kept.idEnd > kept.idBegin) {
                text.replace(kept.idBegin, kept.idEnd - kept.idBegin,
                             std::to_string(WrittenId(kept, table)));
                FitLine(&text, kept.text.size());
            }
            open += FirstWordIs(text.c_str(), "{") ? 1 : 0;
            text.push_back('\n');
            stream.write(text.data(), static_cast<std::streamsize>(text.size()));
        }
        // The reading stopped at the first "}": an inner block it opened is
        // closed, so the file's braces stay matched.
        for (; open > 0; --open) {
            stream << "        }\n";
        }
        stream << "    }\n";
    } catch (const std::bad_alloc&) {
        return kStatusFatal;
    }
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
    try {
        keptLines_ = source->keptLines_;
    } catch (const std::bad_alloc&) {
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
    return UnitToColor(EvaluateUnitColor(sample));
}

ColorRGB T_Missing::EvaluateUnitColor(SampleRecord* sample) {
    return ColorRGB{PlaceholderPattern(sample), 0.0f, 0.0f};
}

float T_Missing::EvaluatePercent(SampleRecord* sample) {
    return PlaceholderPattern(sample);
}

float T_Missing::EvaluateBump(SampleRecord* sample) {
    return PlaceholderPattern(sample);
}
