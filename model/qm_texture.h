#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>

#include "model/node_schema.h"
#include "model/sample_record.h"
#include "model/transform.h"
#include "model/zeph_node.h"
#include "values/color_rgb.h"
#include "values/vec3.h"

class Hookup_TexInp_Texture;

// The outputs of every texture node. The point output is listed as "Color":
// stored files link to it so.
inline constexpr OutputSpec kTextureOutputs[4] = {
    {InterfaceKind::Color, 0, "Color"},
    {InterfaceKind::Percent, 1, "Percent"},
    {InterfaceKind::Float, 2, "Bump"},
    {InterfaceKind::Point, 3, "Color"},
};

// The base of every node that produces a texture: its own placement
// transform, the sample at which it is being evaluated, the four outputs that
// other nodes link to, and the bump normal from three height samples.
//
// Outputs: kTextureOutputs.
//
// Every derived evaluation copies the incoming sample into CurrentSample(),
// calls UpdateTexturePoint() and then evaluates; EnterSample() does both
// steps at once.
class QMTexture : public ZephNode {
  public:
    QMTexture(int32_t type, int32_t source);
    ~QMTexture() override = default;

    // Read consumes, after the entry's opening "{" line (which each concrete
    // node's Read takes), the "ZephData:" line, the "Transform:" line and
    // then either the three lines "Translation", "Rotation" (in turns) and
    // "Scaling", or the three rows "Trans_0", "Trans_1" and "Trans_2".
    int32_t Read(std::istream& stream, StreamContext context) override;
    // Writes the "ZephData:" line, "Transform:" and then the transform in the
    // form it was read: the "Translation", "Rotation" and "Scaling" it was
    // built from while the matrix is the one they made, else the three upper
    // rows of the forward matrix.
    int32_t Write(std::ostream& stream, StreamContext context) override;

    InterfaceList* ListInterfaces_Float(HookupServer* context) override;
    Hookup_DF* MakeHookup_Float(DataFlow* consumer, int32_t id, HookupServer* context) override;
    InterfaceList* ListInterfaces_Color(HookupServer* context) override;
    Hookup_DF* MakeHookup_Color(DataFlow* consumer, int32_t id, HookupServer* context) override;
    InterfaceList* ListInterfaces_Percent(HookupServer* context) override;
    Hookup_DF* MakeHookup_Percent(DataFlow* consumer, int32_t id, HookupServer* context) override;
    InterfaceList* ListInterfaces_Point(HookupServer* context) override;
    Hookup_DF* MakeHookup_Point(DataFlow* consumer, int32_t id, HookupServer* context) override;
    // Made on first request (no consumer, this node, the given id, the
    // current sample) and kept in the hookup list.
    Hookup_DF* GetTextureInputHookup(DataFlow* consumer, int32_t id,
                                     HookupServer* context) override;

    // Appends the "Transform " entry (kind 7, the own transform as handle).
    ControlDescription* DescribeControls(ControlDescription* description) override;

    // A new texture node of the same source with this node's common data,
    // recorded in the map's list of the flag; with the flag set it takes
    // the requested type. A plain texture reads from no other node.
    int32_t Clone(NodeMap* map, int32_t requestedType, int32_t conversionFlag,
                  int32_t shallow) override;
    // The node's common data, then the other texture's own transform
    // (matrices and stamp); 1 when the other node is not a texture.
    int32_t CopyCommon(ZephNode* other, NodeMap* map, int32_t flag) override;
    void SetTransform(const Transform& transform) override;
    Transform GetTransform() override;
    ColorRGB EvaluateColor(SampleRecord* sample) override;
    float EvaluatePercent(SampleRecord* sample) override;
    float EvaluateBump(SampleRecord* sample) override;
    Vec3 EvaluateNormal(SampleRecord* sample, float step, float scale) override;
    // The sample's normal.
    virtual Vec3 EvaluatePoint(SampleRecord* sample);

    // Carries the current sample's point through the incoming transform and
    // the own transform; the combined transform is reused while the incoming
    // stamp is unchanged. Returns the texture point.
    Vec3* UpdateTexturePoint();
    // The same as copying the incoming sample into the current one and then
    // calling UpdateTexturePoint(), with less copying: the incoming matrices
    // are read only when the combined transform has to be made afresh, and
    // the current ones are rewritten only when they are not the cache's.
    // The common case, an unchanged incoming transform, is inline.
    Vec3* EnterSample(const SampleRecord& incoming) {
        if (&incoming == &currentSample_ || !CombinedIsCurrent(incoming.transform.stamp)) {
            return EnterSampleAfresh(incoming);
        }
        // The point is carried from the incoming record, not read back from
        // the stores just made (which would stall the load).
        const Vec3 point = incoming.point;
        CopySampleHeader(incoming);
        // Equal stamps mean equal matrices: when the current transform
        // already carries the cache's stamp it holds the cache's matrices.
        // The rare path reads the point again rather than keep it across
        // the call, which would cost the usual path saved registers.
        if (currentSample_.transform.stamp != combined_.stamp) {
            TakeCombined();
            currentSample_.texturePoint = combinedColumns_.Apply(incoming.point);
        } else {
            currentSample_.texturePoint = combinedColumns_.Apply(point);
        }
        return &currentSample_.texturePoint;
    }

    SampleRecord& CurrentSample() { return currentSample_; }
    const Transform& OwnTransform() const { return ownTransform_; }
    // How often UpdateTexturePoint had to combine the transforms afresh.
    uint32_t CombineCount() const { return combineCount_; }

    // The step matrices of the "Translation" form, each applied as M := S * M
    // with the inverse recomputed and a new stamp.
    static void ApplyScale(Transform* transform, float sx, float sy, float sz);
    // Rotation by angle radians about an axis (normalised first).
    static void ApplyRotation(Transform* transform, const Vec3& axis, float angle);
    static void ApplyTranslation(Transform* transform, float tx, float ty, float tz);

  protected:
    int32_t ReadTransformBlock(std::istream& stream);
    int32_t WriteTransformBlock(std::ostream& stream);

  private:
    // Whether the combined cache was made from a transform of this stamp
    // and the own transform as it is now.
    bool CombinedIsCurrent(uint32_t incomingStamp) const {
        return incomingStamp == cachedIncomingStamp_ && ownTransform_.stamp == cachedOwnStamp_;
    }
    // The fields of a sample other than its texture point (which the
    // evaluation overwrites) and its transform.
    void CopySampleHeader(const SampleRecord& incoming) {
        currentSample_.point = incoming.point;
        currentSample_.normal = incoming.normal;
        currentSample_.extraA = incoming.extraA;
        currentSample_.extraB = incoming.extraB;
        currentSample_.frame = incoming.frame;
        currentSample_.sampleSize = incoming.sampleSize;
        currentSample_.incident = incoming.incident;
        currentSample_.cameraDistance = incoming.cameraDistance;
    }
    // EnterSample when the cache cannot be used as it is.
    Vec3* EnterSampleAfresh(const SampleRecord& incoming);
    // The current sample's transform := the combined cache.
    void TakeCombined();
    // Multiplies the current sample's transform by the own one and keeps
    // the result, with the stamps it was made from, as the combined cache.
    void Combine();

    // The parts the own transform was read from, and the matrix they made.
    // A file written from a read keeps the author's form, whose round
    // values a matrix row could only approximate (a cosine of a quarter
    // turn is not 0 in floats).
    struct TransformParts {
        Vec3 translation;
        Vec3 rotation;  // in turns, as read
        Vec3 scaling;
        float forward[16];
    };
    std::optional<TransformParts> readParts_;

    Transform ownTransform_;
    Transform combined_;
    // combined_'s forward matrix by columns, made with it.
    PointColumns combinedColumns_;
    uint32_t cachedIncomingStamp_;
    // A changed own transform also invalidates the combined cache.
    uint32_t cachedOwnStamp_;
    SampleRecord currentSample_;
    Hookup_TexInp_Texture* textureInput_ = nullptr;
    uint32_t combineCount_ = 0;
};
