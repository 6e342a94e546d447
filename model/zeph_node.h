#pragma once

#include <cstdint>
#include <iosfwd>

#include "model/hookup_server.h"
#include "model/interface_server.h"
#include "model/sample_record.h"
#include "model/stream_server.h"
#include "model/texture_kind.h"
#include "model/transform.h"
#include "values/color_rgb.h"
#include "values/vec3.h"

class NodeMap;
struct NodeSchema;

// Node sources.
enum : int32_t {
    kSourceDocument = 1,
    kSourceTexture = 2,
    kSourceGenerator = 3,
    kSourceTrigger = 4,
    kSourceShader = 5,
};

// The node of the texture graph: a hookup server (primary base), a stream
// server and an interface server, each a separate sub-object that the facet
// queries hand out.
//
// Destruction order: a derived node's holders are its members, so they are
// destroyed (and unlink) before the hookup-server base empties its own list.
class ZephNode : public HookupServer, public StreamServer, public InterfaceServer {
  public:
    ZephNode(int32_t type, int32_t source);
    ~ZephNode() override = default;

    HookupServer* GetHookupServer() override { return this; }
    ZephNode* AsNode() override { return this; }
    void* GetReservedFacet() override { return nullptr; }
    StreamServer* GetStreamServer() override { return this; }
    InterfaceServer* GetInterfaceServer() override { return this; }

    // The node's own part of an entry: its "ZephData:" layout line. The
    // context is the document's node table. Returns a read status.
    int32_t Read(std::istream& stream, StreamContext context) override;
    int32_t Write(std::ostream& stream, StreamContext context) override;

    // Called for every node once the document is read; 0 when fine.
    virtual int32_t BindDocument(ZephNode* document);
    // Copies this node (and, unless shallow, the producers of its linked
    // inputs first) into new nodes recorded in the map; a read status.
    virtual int32_t Clone(NodeMap* map, int32_t requestedType, int32_t conversionFlag,
                          int32_t shallow);
    // Copies what every node has: the catalogue indexes and the four layout
    // integers. The other node is of the same class.
    virtual int32_t CopyCommon(ZephNode* other, NodeMap* map, int32_t flag);
    // Copies all control values and re-creates the links through the map.
    virtual int32_t CopyFrom(ZephNode* other, NodeMap* map, int32_t flag);
    // Relinks every input linked to oldProducer to newProducer (same id);
    // 1 as soon as one relink fails, else 0.
    virtual int32_t RedirectLinks(HookupServer* newProducer, HookupServer* oldProducer);
    virtual void SetTransform(const Transform& transform);
    virtual Transform GetTransform();
    // Colour on the 0 to 255 scale.
    virtual ColorRGB EvaluateColor(SampleRecord* sample);
    // The same colour on the 0 to 1 scale: EvaluateColor converted, unless
    // the node has it on that scale already (a component node does).
    virtual ColorRGB EvaluateUnitColor(SampleRecord* sample);
    virtual float EvaluatePercent(SampleRecord* sample);
    // The bump height (elevation).
    virtual float EvaluateBump(SampleRecord* sample);
    // The surface normal perturbed by the bump.
    virtual Vec3 EvaluateNormal(SampleRecord* sample, float step, float scale);
    // Four further operations that the engine never calls; the component
    // node gives them meaning.
    virtual float EvaluateSamplePercent(SampleRecord* sample);
    virtual bool IsInputLinked();
    virtual float EvaluateRestPercent();
    virtual void RemapSplineAxis(float a1, float a2, float b1, float b2);

    // What the node is: its outputs and its controls in file order; none for
    // a kind that does not describe itself this way.
    virtual const NodeSchema* Schema() const;
    // The holder of linkable control index of the schema, or none.
    virtual DataFlow* Holder(int32_t index);
    // The storage of plain control index of the schema (the plain type of
    // its kind, model/control_lines.h), or none.
    virtual void* PlainValue(int32_t index);

    int32_t Type() const { return type_; }
    int32_t Source() const { return source_; }
    // A component may turn its node into a generator or a trigger while it
    // builds it.
    void SetSource(int32_t source) { source_ = source; }
    int32_t ClassIndex() const { return classIndex_; }
    void SetClassIndex(int32_t index) { classIndex_ = index; }
    int32_t ComponentIndex() const { return componentIndex_; }
    void SetComponentIndex(int32_t index) { componentIndex_ = index; }
    int32_t LayoutColumn() const { return layoutColumn_; }
    void SetLayoutColumn(int32_t column) { layoutColumn_ = column; }
    int32_t LayoutRow() const { return layoutRow_; }
    void SetLayoutRow(int32_t row) { layoutRow_ = row; }
    // The block format version that this node writes.
    int32_t LayoutValueA() const { return layoutValueA_; }
    void SetLayoutValueA(int32_t value) { layoutValueA_ = value; }
    // The block format version of the entry last read (100 when not given).
    int32_t LayoutValueB() const { return layoutValueB_; }
    void SetLayoutValueB(int32_t value) { layoutValueB_ = value; }

    // The context that this node's holders pass to ListInterfaces and Link:
    // the node itself, as the consumer of the link.
    HookupServer* LinkContext() { return this; }

  protected:
    // Reads the "ZephData:" line: column, row and block version.
    int32_t ReadLayoutLine(std::istream& stream);
    // Writes the "ZephData:" line: column, row and value A.
    int32_t WriteLayoutLine(std::ostream& stream);

  private:
    const int32_t type_;
    int32_t source_;
    int32_t classIndex_ = -1;
    int32_t componentIndex_ = -1;
    int32_t layoutColumn_ = -1;
    int32_t layoutRow_ = -1;
    int32_t layoutValueA_ = 250;
    int32_t layoutValueB_ = 0;
};
