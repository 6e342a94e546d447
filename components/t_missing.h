#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "model/dataflow.h"
#include "model/qm_texture.h"

class NodeTable;

// The node that stands in for a component that no installed library
// provides. It keeps its place in the graph and the links that fed the
// missing component (so the nodes it depended on stay reachable and are
// cloned with it) and renders a red cross on black in every unit cell.
//
// Only the links of the missing component's block are read into holders;
// the block's lines are kept as text and written back, so that a saved file
// keeps the component's values and loads it once it is installed.
class T_Missing : public QMTexture {
  public:
    // Made by the registry (which logs the "Missing: " message first) or by
    // cloning another placeholder. The indexes are the node's catalogue
    // entry; the type never changes.
    T_Missing(int32_t classIndex, int32_t componentIndex, int32_t type);
    // The holders go first (each unlinks), then the texture base.
    ~T_Missing() override = default;

    // The producers of every linked holder: colour holders, then percent,
    // then bump, each in list order. Caller owns the list.
    NodeList* ListInputNodes() override;
    // The texture outputs are offered only for the node's own type.
    InterfaceList* ListInterfaces_Float(HookupServer* context) override;
    Hookup_DF* MakeHookup_Float(DataFlow* consumer, int32_t id, HookupServer* context) override;
    InterfaceList* ListInterfaces_Color(HookupServer* context) override;
    Hookup_DF* MakeHookup_Color(DataFlow* consumer, int32_t id, HookupServer* context) override;
    InterfaceList* ListInterfaces_Percent(HookupServer* context) override;
    Hookup_DF* MakeHookup_Percent(DataFlow* consumer, int32_t id, HookupServer* context) override;
    InterfaceList* ListInterfaces_Point(HookupServer* context) override;
    Hookup_DF* MakeHookup_Point(DataFlow* consumer, int32_t id, HookupServer* context) override;

    // Reads the entry after its node line: "{", the "ZephData:" line, then
    // every line up to "}" (or the end of the stream), keeping only the
    // links. A link line adds one holder for each of the words "Color",
    // "Percent" and "Bump" that it contains. The lines after "ZephData:"
    // are kept as text (up to kKeptTextLimit characters; past it only the
    // link lines). Returns 0, or 2 when memory ran out or a problem could
    // not be posted.
    int32_t Read(std::istream& stream, StreamContext context) override;
    // The node line from the catalogue entry with the node's id in the
    // table, "{", the layout line, the kept lines and "}". A kept link's id
    // becomes the id its holder's producer has in the table (-1 when the
    // holder is not linked or its producer is not there), so the ids follow
    // the writer's numbering. Returns 0 (2 when memory ran out).
    int32_t Write(std::ostream& stream, StreamContext context) override;

    int32_t BindDocument(ZephNode* document) override;
    // 1 with the conversion flag set (a placeholder keeps its type); 2 when
    // the copy cannot be made; otherwise 0, with (this, copy) in list 0.
    int32_t Clone(NodeMap* map, int32_t requestedType, int32_t conversionFlag,
                  int32_t shallow) override;
    // 1 when other is not a placeholder. Copies the texture base data, the
    // kept lines, and then the i-th holder of each kind for every i both
    // nodes have.
    int32_t CopyCommon(ZephNode* other, NodeMap* map, int32_t flag) override;

    // The placeholder pattern v at the sample's point: red (v, 0, 0) on the
    // 0 to 1 scale for colour, v for percent and bump.
    ColorRGB EvaluateColor(SampleRecord* sample) override;
    ColorRGB EvaluateUnitColor(SampleRecord* sample) override;
    float EvaluatePercent(SampleRecord* sample) override;
    float EvaluateBump(SampleRecord* sample) override;

    const std::vector<std::unique_ptr<DFcolor>>& ColorHolders() const { return colorHolders_; }
    const std::vector<std::unique_ptr<DFpercent>>& PercentHolders() const {
        return percentHolders_;
    }
    const std::vector<std::unique_ptr<DFfloat>>& BumpHolders() const { return bumpHolders_; }

    // Characters of block text kept beyond the link lines: enough for any
    // component's block, and a bound on what a hostile file can make us hold.
    static constexpr size_t kKeptTextLimit = size_t{1} << 20;

  private:
    // One line of the block as read. A link line in the link form names its
    // producer by the id at [idBegin, idEnd); the holders made from it (an
    // index into each kind's list, or -1) say which node that is when written.
    struct KeptLine {
        std::string text;
        size_t idBegin = 0;
        size_t idEnd = 0;
        int32_t color = -1;
        int32_t percent = -1;
        int32_t bump = -1;
        // The id named the document, which every written file numbers 0.
        bool document = false;
    };

    // The id the kept link line is written with.
    int32_t WrittenId(const KeptLine& kept, const NodeTable* table) const;

    std::vector<KeptLine> keptLines_;
    std::vector<std::unique_ptr<DFcolor>> colorHolders_;
    std::vector<std::unique_ptr<DFpercent>> percentHolders_;
    std::vector<std::unique_ptr<DFfloat>> bumpHolders_;
};
