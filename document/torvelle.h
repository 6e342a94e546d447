#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "model/node_table.h"
#include "model/zeph_node.h"
#include "tweaks/trigger_bank.h"
#include "tweaks/tweaker.h"
#include "values/vec3.h"

class Hookup_DF;
struct CopyBuffer;

// The descriptive record of a texture file. Any text may be missing.
struct TorvelleInfo {
    // Preferred mapping.
    enum : int32_t { kFrame = 0, kPlanar = 1, kSpherical = 2, kCylindrical = 3, kCubic = 4 };
    // Unit scale.
    enum : int32_t {
        kInches = 0,
        kFeet = 1,
        kMiles = 2,
        kMillimeters = 3,
        kCentimeters = 4,
        kMeters = 5,
        kKilometers = 6,
    };

    std::optional<std::string> name{"Unnamed"};
    std::optional<std::string> version{"2.50"};
    std::optional<std::string> modified;
    std::optional<std::string> author;
    std::optional<std::string> comment{"No Comment"};
    int32_t preferredMapping = kPlanar;
    int32_t repeatFrame = 1;
    std::optional<std::string> search;
    int32_t type = 0;    // texture type of the root
    int32_t source = 0;  // source of the root
    int32_t aspectWidth = 10;
    int32_t aspectHeight = 10;
    float scale = 1.0f;
    int32_t unitScale = kInches;
    float heading = 0.0f;
    float pitch = 0.0f;

    // Drops every text; the numbers keep their values.
    void ReleaseTexts();
};

// One texture: the document that a texture definition file describes. It
// owns every node of its node table (except itself), its tweaker, its
// trigger bank and its information record, and it is itself a node (type 0,
// source 1) whose interfaces give nodes the per-sample context, the tweaks
// and the triggers.
//
// Built-in interfaces, by kind and id:
//   integer  0 "XGrids", 1 "YGrids"
//   float    0 "Current_Frame", 1 "Sample_Size"
//   colour   0 "Background_A" (50, 50, 50), 1 "Background_B" (100, 100, 100)
//   percent  0..31 "Trigger_0".."Trigger_31", 32 "Camera_Distance_P"
//   point    0 "World_Point", 1 "Camera_Point"
//   vector   0 "Incident_Vec"
// and every tweak under its own id (100 up) on the kinds that carry it. The
// document holds no per-sample value: "Current_Frame", "Sample_Size",
// "Camera_Distance_P" and "Incident_Vec" read the consuming node's current
// sample, and a trigger is its ramp at that sample's frame.
//
// Destruction, in this order: the information texts, the trigger bank,
// every node, the node table, the tweaker, then the document's own hookups.
class Torvelle : public ZephNode {
  public:
    static constexpr int32_t kTriggerCount = QM_TriggerBank::kTriggerCount;
    static constexpr int32_t kCameraDistanceId = 32;

    Torvelle();
    Torvelle(const Torvelle&) = delete;
    Torvelle& operator=(const Torvelle&) = delete;
    ~Torvelle() override;

    // Context: the document mode (kAll when none is given). Return a read
    // status.
    int32_t Read(std::istream& stream, StreamContext context) override;
    int32_t Write(std::ostream& stream, StreamContext context) override;

    InterfaceList* ListInterfaces_Int(HookupServer* context) override;
    Hookup_DF* MakeHookup_Int(DataFlow* consumer, int32_t id, HookupServer* context) override;
    InterfaceList* ListInterfaces_Float(HookupServer* context) override;
    Hookup_DF* MakeHookup_Float(DataFlow* consumer, int32_t id, HookupServer* context) override;
    InterfaceList* ListInterfaces_Bool(HookupServer* context) override;
    Hookup_DF* MakeHookup_Bool(DataFlow* consumer, int32_t id, HookupServer* context) override;
    InterfaceList* ListInterfaces_String(HookupServer* context) override;
    Hookup_DF* MakeHookup_String(DataFlow* consumer, int32_t id, HookupServer* context) override;
    InterfaceList* ListInterfaces_Color(HookupServer* context) override;
    Hookup_DF* MakeHookup_Color(DataFlow* consumer, int32_t id, HookupServer* context) override;
    InterfaceList* ListInterfaces_Percent(HookupServer* context) override;
    Hookup_DF* MakeHookup_Percent(DataFlow* consumer, int32_t id, HookupServer* context) override;
    InterfaceList* ListInterfaces_Point(HookupServer* context) override;
    Hookup_DF* MakeHookup_Point(DataFlow* consumer, int32_t id, HookupServer* context) override;
    InterfaceList* ListInterfaces_Vector(HookupServer* context) override;
    Hookup_DF* MakeHookup_Vector(DataFlow* consumer, int32_t id, HookupServer* context) override;

    TorvelleInfo& Info() { return info_; }
    const TorvelleInfo& Info() const { return info_; }
    QM_Tweaker& Tweaker() { return tweaker_; }
    // None when the document has no trigger bank.
    QM_TriggerBank* TriggerBank() { return triggerBank_.get(); }
    void SetTriggerBank(std::unique_ptr<QM_TriggerBank> bank);
    // Bit i is set once a hookup of "Trigger_i" has been made.
    uint32_t& TriggerMask() { return triggerMask_; }
    NodeTable& Nodes() { return nodes_; }

    // Enters a node into the table; the document owns it from then on. A
    // node already in the table stays where it is. False (the node deleted)
    // when it cannot be kept.
    bool AdoptNode(std::unique_ptr<ZephNode> node, int32_t id, int32_t line);

    // The first node in table order at layout (0, 0) whose source is texture
    // or shader, or none.
    ZephNode* FindRoot();
    // Puts a texture or shader node of the table at layout (0, 0), unless
    // another node is there already.
    void SetRoot(ZephNode* node);
    // Enters the node and every node it reads from into the table (the
    // document takes them over). 0, or 2 when an entry could not be stored.
    int32_t AppendSubtree(ZephNode* root);
    // Deletes the node and every node it reads from, except keep; the walk
    // goes through keep too, so what keep reads from is deleted as well.
    // Deleted nodes leave the table. No document is ever deleted.
    void DeleteSubtree(ZephNode* root, ZephNode* keep);
    // Deletes every node of the table except the document, and empties it.
    void DeleteAllNodes();

    const Vec3& WorldPoint() const { return worldPoint_; }
    const Vec3& CameraPoint() const { return cameraPoint_; }
    int32_t GridCountX() const { return gridCountX_; }
    int32_t GridCountY() const { return gridCountY_; }

    // Copies the subtree below root of source into the buffer, replacing
    // what it held. 1 when root or source is missing, 2 on failure (nothing
    // kept, source unchanged), otherwise the copy's status.
    static int32_t CopySubtree(CopyBuffer* buffer, ZephNode* root, Torvelle* source);
    // Clones the buffer's subtree for target, converted to requestedType (0
    // keeps the type). 0 with *pastedRoot set, else a failure status and no
    // root. The pasted nodes belong to the caller until AppendSubtree.
    static int32_t PasteSubtree(CopyBuffer* buffer, Torvelle* target, int32_t requestedType,
                                ZephNode** pastedRoot);
    // The conversion flag that a paste with requestedType uses for a root of
    // rootType: 0 for no type, the same type, or colour asked of a shaded
    // root; 1 otherwise.
    static int32_t ConversionFlag(int32_t requestedType, int32_t rootType);

  private:
    TorvelleInfo info_;
    QM_Tweaker tweaker_;
    uint32_t triggerMask_ = 0;
    std::unique_ptr<QM_TriggerBank> triggerBank_;
    NodeTable nodes_;
    Vec3 worldPoint_;
    Vec3 cameraPoint_;
    int32_t gridCountX_ = 1;
    int32_t gridCountY_ = 1;
};

// The holder of a copied subtree: a document of its own, made on first use,
// and the root of the copy in it. Emptying it deletes the copied nodes.
struct CopyBuffer {
    CopyBuffer() = default;
    CopyBuffer(const CopyBuffer&) = delete;
    CopyBuffer& operator=(const CopyBuffer&) = delete;
    ~CopyBuffer() { Clear(); }

    // Deletes the copied subtree; the buffer's document stays.
    void Clear();

    std::unique_ptr<Torvelle> document;
    ZephNode* root = nullptr;
};
