#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "model/dataflow.h"
#include "model/qm_texture.h"

// The node that stands in for a component that no installed library
// provides. It keeps its place in the graph and the links that fed the
// missing component (so the nodes it depended on stay reachable and are
// cloned with it) and renders a red cross on black in every unit cell.
//
// Only the links survive from the missing component's block: its control
// values are dropped on reading, and the node writes nothing at all, so a
// document written with placeholders loses those nodes.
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
    // "Percent" and "Bump" that it contains. Returns 0, or 2 when memory
    // ran out or a problem could not be posted.
    int32_t Read(std::istream& stream, StreamContext context) override;
    // Writes nothing and returns 0.
    int32_t Write(std::ostream& stream, StreamContext context) override;

    int32_t BindDocument(ZephNode* document) override;
    // 1 with the conversion flag set (a placeholder keeps its type); 2 when
    // the copy cannot be made; otherwise 0, with (this, copy) in list 0.
    int32_t Clone(NodeMap* map, int32_t requestedType, int32_t conversionFlag,
                  int32_t shallow) override;
    // 1 when other is not a placeholder. Copies the texture base data and
    // then the i-th holder of each kind for every i both nodes have.
    int32_t CopyCommon(ZephNode* other, NodeMap* map, int32_t flag) override;

    // The placeholder pattern v at the sample's point: red (v * 255, 0, 0)
    // for colour, v for percent and bump.
    ColorRGB EvaluateColor(SampleRecord* sample) override;
    float EvaluatePercent(SampleRecord* sample) override;
    float EvaluateBump(SampleRecord* sample) override;

    const std::vector<std::unique_ptr<DFcolor>>& ColorHolders() const { return colorHolders_; }
    const std::vector<std::unique_ptr<DFpercent>>& PercentHolders() const {
        return percentHolders_;
    }
    const std::vector<std::unique_ptr<DFfloat>>& BumpHolders() const { return bumpHolders_; }

  private:
    std::vector<std::unique_ptr<DFcolor>> colorHolders_;
    std::vector<std::unique_ptr<DFpercent>> percentHolders_;
    std::vector<std::unique_ptr<DFfloat>> bumpHolders_;
};
