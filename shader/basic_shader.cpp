/*
 * Implements a shader node that holds two lights as plain values and a set of linkable inputs, and
 * turns them into a colour for each sample. The schema numbers the light values first and the
 * inputs after them, and copying, cloning and relinking walk those rows instead of naming each
 * member. Each light's direction is cached with the rise and rotate it was made from, so code that
 * changes these values must have the directions updated before the next shading. Cloning works
 * from the producers towards this node, then fills a new shader through the copy method and enters
 * it in the map. Shading reads the inputs into a record kept in the node, or into a local one when
 * the node is reached again through its own inputs.
 */
#include "shader/basic_shader.h"

#include <array>
#include <bit>
#include <new>

#include "fileformat/block_report.h"
#include "fileformat/message_list.h"
#include "model/control_copy.h"
#include "model/document_binding.h"
#include "model/interface_description.h"
#include "model/node_jobs.h"
#include "model/node_map.h"
#include "model/transform.h"
#include "shader/shading.h"

namespace {

// Relinks a holder fed by oldProducer to newProducer; on failure it goes
// back to the old producer. False when the relink failed.
bool Relink(DataFlow* holder, HookupServer* newProducer, HookupServer* oldProducer,
            HookupServer* context) {
    // A holder fed by someone else has nothing to do and counts as success. The null test matters
    // because an unlinked holder has no producer either and would otherwise match a null
    // oldProducer.
    if (holder->GetLinkServer() != oldProducer || oldProducer == nullptr) {
        return true;
    }
    // Read before linking, since the new link replaces the one it describes; both the new link and
    // the way back use the same id.
    const int32_t id = holder->GetLinkId();
    // A zero status alone is not taken as success: the holder must also report that it is linked.
    if (holder->Link(newProducer, id, context) == 0 && holder->IsLinked()) {
        return true;
    }
    holder->Link(oldProducer, id, context);
    return false;
}

// A point or vector holder has no copy operation of its own: its value is
// copied and its link carried over like that of any same-kind input.
template <class Holder, class Value>
int32_t CopyPlainHolder(Holder* destination, Holder* source, Value (Holder::*get)() const,
                        void (Holder::*set)(const Value&), NodeMap* map, HookupServer* context) {
    if (!source->IsLinked()) {
        // The destination drops any link it has before it takes the value, so that it ends up
        // unlinked like the source.
        destination->Unlink();
        (destination->*set)((source->*get)());
        return 0;
    }
    return CloneLink(destination, source, map, NodeMap::kSameKind, context, CloneTarget::Same);
}

}  // namespace

Tc_BasicShader::Tc_BasicShader() : QMTexture(KVE_SHADED, kSourceShader) {
    // Every new shader starts with the same two lights: their directions
    // are computed once.
    static const LightCache kLight1 = LightCache::Of(kDefaultLight1Rise, kDefaultLight1Rotate);
    static const LightCache kLight2 = LightCache::Of(kDefaultLight2Rise, kDefaultLight2Rotate);
    // The cached entries carry their rise and rotate with them, so a later change to a light is
    // noticed by comparison in UpdateLightDirections.
    light1_ = kLight1;
    light2_ = kLight2;
}

// Hands out pointers to the node's own members, so they are valid only as long as the node. A
// number outside the enumeration, which the cast in Holder could produce, gives null.
DataFlow* Tc_BasicShader::Input(ShaderInput input) {
    switch (input) {
        case ShaderInput::SurfaceColor:
            return &surfaceColor;
        case ShaderInput::DiffuseLevel:
            return &diffuseLevel;
        case ShaderInput::DiffuseFunction:
            return &diffuseFunction;
        case ShaderInput::Luminosity:
            return &luminosity;
        case ShaderInput::SpecularLevel:
            return &specularLevel;
        case ShaderInput::SpecularFunction:
            return &specularFunction;
        case ShaderInput::Glossiness:
            return &glossiness;
        case ShaderInput::MetalHighlight:
            return &metalHighlight;
        case ShaderInput::Anisotropy:
            return &anisotropy;
        case ShaderInput::AnisotropicDirection:
            return &anisotropicDirection;
        case ShaderInput::Reflectivity:
            return &reflectivity;
        case ShaderInput::Environment:
            return &environment;
        case ShaderInput::Transparency:
            return &transparency;
        case ShaderInput::Refraction:
            return &refraction;
        case ShaderInput::ClearCoatLevel:
            return &clearCoatLevel;
        case ShaderInput::ClearCoatGlossiness:
            return &clearCoatGlossiness;
        case ShaderInput::ClearCoatThickness:
            return &clearCoatThickness;
        case ShaderInput::ClearCoatSmoothing:
            return &clearCoatSmoothing;
        case ShaderInput::SurfaceBump:
            return &surfaceBump;
        case ShaderInput::Alpha:
            return &alpha;
    }
    return nullptr;
}

// The row numbers of this schema must agree with the split that Holder and PlainValue make.
const NodeSchema* Tc_BasicShader::Schema() const {
    return &kShaderSchema;
}

DataFlow* Tc_BasicShader::Holder(int32_t index) {
    // Light rows have no holder and give null, as do rows past the end. Subtracting the light
    // count turns a row into an input number: row kShaderLightCount + 3 is the ShaderInput with
    // value 3.
    if (index < kShaderLightCount || index >= kShaderControlCount) {
        return nullptr;
    }
    return Input(static_cast<ShaderInput>(index - kShaderLightCount));
}

void* Tc_BasicShader::PlainValue(int32_t index) {
    // The counterpart of Holder: it answers only for the light rows. The caller must know from the
    // row whether the pointer leads to a colour or to a rise or rotate value. Writing through it
    // does not refresh the cached direction; UpdateLightDirections has to follow.
    if (index < 0 || index >= kShaderLightCount) {
        return nullptr;
    }
    switch (static_cast<ShaderLight>(index)) {
        case ShaderLight::Light1Color:
            return &light1Color;
        case ShaderLight::Light1Rise:
            return &light1Rise;
        case ShaderLight::Light1Rotate:
            return &light1Rotate;
        case ShaderLight::Light2Color:
            return &light2Color;
        case ShaderLight::Light2Rise:
            return &light2Rise;
        case ShaderLight::Light2Rotate:
            return &light2Rotate;
    }
    return nullptr;
}

ZephNode* Tc_BasicShader::InputNode(DataFlow* holder) const {
    HookupServer* producer = holder->GetLinkServer();
    // A producer need not be a node, so null means either no link or a link to something else.
    return producer != nullptr ? producer->AsNode() : nullptr;
}

NodeList* Tc_BasicShader::ListInputNodes() {
    return ListSchemaInputNodes(*this);
}

int32_t Tc_BasicShader::BindDocument(ZephNode* document) {
    // These holders are not schema rows and Holder never returns them. The schema loops in Clone
    // and RedirectLinks therefore pass them by, and CopyFrom has to copy each by name.
    const DocumentBinding bindings[] = {
        {&incidentVector, "Incident_Vec"}, {&worldPoint, "World_Point"},
        {&cameraPoint, "Camera_Point"},    {&sampleSize, "Sample_Size"},
        {&backgroundA, "Background_A"},    {&backgroundB, "Background_B"},
    };
    return BindToDocument(*this, document, bindings);
}

int32_t Tc_BasicShader::Clone(NodeMap* map, int32_t requestedType, int32_t conversionFlag,
                              int32_t shallow) {
    // A missing map is an ordinary failure, not a fatal one, so a caller cloning its inputs
    // carries on.
    if (map == nullptr) {
        return 1;
    }
    // Converted and same-kind copies are kept in separate lists of the map, so one node can have a
    // copy in each.
    const int32_t list = conversionFlag != 0 ? NodeMap::kConverted : NodeMap::kSameKind;
    if (shallow == 0) {
        // Links that lead back here form a loop: the copy stops.
        if (!map->Enter(this)) {
            return kStatusFatal;
        }
        // Producers are cloned before this node so that their copies are in the map when CopyFrom
        // carries the links over. One that already has a copy in the list is skipped: a node
        // feeding two inputs is cloned once. Only a fatal status counts as failure.
        const bool cloned = kShaderSchema.ForEachInput([&](int32_t row) {
            HookupServer* producer = Holder(row)->GetLinkServer();
            ZephNode* node = producer != nullptr ? producer->AsNode() : nullptr;
            return node == nullptr || map->Peek(list, producer) != nullptr ||
                   node->Clone(map, requestedType, conversionFlag, shallow) != kStatusFatal;
        });
        // Comes before the result is tested, so the map's mark on this node is removed on failure
        // too.
        map->Leave(this);
        if (!cloned) {
            return kStatusFatal;
        }
    }
    // A shader is not copied into a percent or bump tree.
    if (conversionFlag != 0 && (requestedType == KVE_PERCENT || requestedType == KVE_BUMP)) {
        // The map gets no entry for this shader, although its producers have already been cloned
        // if the copy is not shallow.
        return 0;
    }
    auto* copy = new (std::nothrow) Tc_BasicShader;
    if (copy == nullptr) {
        return kStatusFatal;
    }
    // CopyFrom compares the list number passed here with zero, so the two methods agree only while
    // kSameKind is 0 and kConverted is not.
    const int32_t status = copy->CopyFrom(this, map, list);
    // The copy belongs to this method until the map accepts it, so it is deleted if either step
    // fails. A status that is not fatal is returned with the copy kept.
    if (status == kStatusFatal || !map->Add(list, this, copy)) {
        delete copy;
        return kStatusFatal;
    }
    return status;
}

int32_t Tc_BasicShader::CopyFrom(ZephNode* other, NodeMap* map, int32_t flag) {
    auto* source = dynamic_cast<Tc_BasicShader*>(other);
    // Null or a node of another type is refused with 1 before anything in this node has changed.
    if (source == nullptr) {
        return 1;
    }
    BlockReport report;
    if (report.Open(BlockReport::kCopy, this, "Torvelle_Shader", -1) == kStatusFatal) {
        return kStatusFatal;
    }
    bool fatal = false;
    // Enters each status in the report and answers false only for a fatal one. The && chain below
    // thus stops at the first fatal step but continues past lesser failures.
    auto count = [&](int32_t status) {
        report.Count(status);
        fatal = status == kStatusFatal;
        return !fatal;
    };
    HookupServer* context = LinkContext();
    // The flag picks the list for the schema rows only; the six holders copied by name always look
    // up their links among the same-kind copies.
    const int32_t list = flag != 0 ? NodeMap::kConverted : NodeMap::kSameKind;
    const bool copied =
        count(CopyCommon(source, map, flag)) &&
        count(CopyPlainHolder(&incidentVector, &source->incidentVector, &DFvec3::GetVector,
                              &DFvec3::SetVector, map, context)) &&
        count(CopyPlainHolder(&worldPoint, &source->worldPoint, &DFpoint::GetPoint,
                              &DFpoint::SetPoint, map, context)) &&
        count(CopyPlainHolder(&cameraPoint, &source->cameraPoint, &DFpoint::GetPoint,
                              &DFpoint::SetPoint, map, context)) &&
        count(CopyFloatFromFloat(&sampleSize, &source->sampleSize, map, NodeMap::kSameKind,
                                 context)) &&
        count(CopyColorFromColor(&backgroundA, &source->backgroundA, map, NodeMap::kSameKind,
                                 context)) &&
        count(CopyColorFromColor(&backgroundB, &source->backgroundB, map, NodeMap::kSameKind,
                                 context));
    if (!copied) {
        report.Close();
        return kStatusFatal;
    }
    for (int32_t index = 0; index < kShaderLightCount; ++index) {
        CopySchemaControl(*this, *source, index, map, list);
    }
    // The source's directions come along with the values they were made
    // from; the update below recomputes only what they do not cover.
    light1_ = source->light1_;
    light2_ = source->light2_;
    const bool inputsCopied = kShaderSchema.ForEachInput(
        [&](int32_t row) { return count(CopySchemaControl(*this, *source, row, map, list)); });
    if (!inputsCopied) {
        report.Close();
        return kStatusFatal;
    }
    // Must come after the light rows are copied, because it compares the cached values with them.
    // If rise and rotate arrived bit for bit, nothing is computed.
    UpdateLightDirections();
    return report.Close();
}

int32_t Tc_BasicShader::RedirectLinks(HookupServer* newProducer, HookupServer* oldProducer) {
    // An input whose relink fails returns to the old producer, while inputs already moved keep the
    // new one; the answer is then 1.
    const bool relinked = kShaderSchema.ForEachInput(
        [&](int32_t row) { return Relink(Holder(row), newProducer, oldProducer, LinkContext()); });
    return relinked ? 0 : 1;
}

// Which control changed does not matter: the update compares both lights with their cached values
// and does no work when neither has moved.
int32_t Tc_BasicShader::ControlsChanged(ControlDescription*, int32_t) {
    UpdateLightDirections();
    return 0;
}

// A rise of 1 is a quarter turn about X and a rotate of 1 a full turn about Z, so rise 0.5 turns
// by 45 degrees and rotate 0.25 by 90. With both at 0 the direction is (0, 1, 0). The two turns do
// not commute, so their order matters.
Vec3 Tc_BasicShader::LightDirection(float rise, float rotate) {
    Transform turn;
    ApplyRotation(&turn, Vec3{1.0f, 0.0f, 0.0f}, -rise * 1.5707964f);
    ApplyRotation(&turn, Vec3{0.0f, 0.0f, 1.0f}, -rotate * 6.2831855f);
    return Normalize(turn.Apply(Vec3{0.0f, 1.0f, 0.0f}));
}

Tc_BasicShader::LightCache Tc_BasicShader::LightCache::Of(float rise, float rotate) {
    // The shaders of a file mostly share their two lights: the last two
    // directions made on this thread are kept, so that reading and copying
    // many shaders does not turn the same lights again for each.
    struct Made {
        bool valid = false;
        LightCache light;
    };
    // Being per thread, the entries need no lock.
    thread_local std::array<Made, 2> made;
    thread_local size_t next = 0;
    for (const Made& entry : made) {
        if (entry.valid && entry.light.MadeFrom(rise, rotate)) {
            return entry.light;
        }
    }
    const LightCache light{std::bit_cast<uint32_t>(rise), std::bit_cast<uint32_t>(rotate),
                           LightDirection(rise, rotate)};
    made[next] = Made{true, light};
    // The slots are replaced in turn, and a hit does not move the position. After lights A and B
    // fill both slots, asking for them again finds them; a third light C then replaces A.
    next = (next + 1) % made.size();
    return light;
}

// Comparing bits rather than values lets a NaN match itself, so it is not recomputed each time.
// 0.0 and -0.0 count as different, which costs only a recomputation.
bool Tc_BasicShader::LightCache::MadeFrom(float rise, float rotate) const {
    return riseBits == std::bit_cast<uint32_t>(rise) &&
           rotateBits == std::bit_cast<uint32_t>(rotate);
}

void Tc_BasicShader::UpdateLightDirections() {
    // Each light is checked by itself, so moving one leaves the other's direction alone. Colours
    // play no part in the direction.
    if (!light1_.MadeFrom(light1Rise, light1Rotate)) {
        light1_ = LightCache::Of(light1Rise, light1Rotate);
    }
    if (!light2_.MadeFrom(light2Rise, light2Rotate)) {
        light2_ = LightCache::Of(light2Rise, light2Rotate);
    }
}

ColorRGB Tc_BasicShader::EvaluateColor(SampleRecord* sample) {
    if (shadingInUse_) {
        // Reached again through one of its own inputs while it shades: the
        // outer sample's record must stay as it is.
        const ShadingSample read = ReadShadingInputs(sample);
        return Shade(read.inputs, read.geometry);
    }
    // The destructor clears the flag on every way out, including an exception from an input. A
    // nested call never creates this guard, so the flag stays set until the outermost call ends.
    struct InUse {
        bool& flag;
        explicit InUse(bool& f) : flag(f) { flag = true; }
        ~InUse() { flag = false; }
        InUse(const InUse&) = delete;
        InUse& operator=(const InUse&) = delete;
    } inUse(shadingInUse_);
    // The flag must already be set here, because reading the inputs is what can lead back into
    // this method. The nested call then fills its own local record instead of overwriting shading_
    // halfway through.
    ReadShadingInputs(sample, shading_);
    return Shade(shading_.inputs, shading_.geometry);
}
