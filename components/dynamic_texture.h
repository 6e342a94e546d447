#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "components/component_abi.h"
#include "components/component_control.h"
#include "model/dataflow.h"
#include "model/qm_texture.h"

class ComponentLibrary;
class NodeMap;
class SplineValue;

// The texture node whose behaviour comes from a plug-in component. It owns
// the plug-in's component instance (made and deleted through the library's
// exports) and the controls that the plug-in attached while it made the
// instance; it holds one use of its library for its whole life.
//
// A node is used by one thread at a time: every rendering thread evaluates
// its own clone, with its own instance, controls and sample record.
class T_DynamicTexture : public QMTexture {
  public:
    // The registry's way to make one: the library must already hold the use
    // that the node will keep. None when the plug-in refuses or lacks a
    // per-instance export; the caller then gives the use back.
    static std::unique_ptr<T_DynamicTexture> Create(ComponentLibrary* library,
                                                    int32_t pluginClassIndex,
                                                    int32_t pluginComponentIndex, int32_t type,
                                                    int32_t fresh);

    // Unlinks the controls, deletes the instance, the control storage and
    // the spline, gives back the library use, then drops the grid holders.
    ~T_DynamicTexture() override;

    NodeList* ListInputNodes() override;
    InterfaceList* ListInterfaces_Float(HookupServer* context) override;
    Hookup_DF* MakeHookup_Float(DataFlow* consumer, int32_t id, HookupServer* context) override;
    InterfaceList* ListInterfaces_Color(HookupServer* context) override;
    // The colour and percent outputs are marked direct (ReadUnitColor).
    Hookup_DF* MakeHookup_Color(DataFlow* consumer, int32_t id, HookupServer* context) override;
    InterfaceList* ListInterfaces_Percent(HookupServer* context) override;
    Hookup_DF* MakeHookup_Percent(DataFlow* consumer, int32_t id, HookupServer* context) override;
    InterfaceList* ListInterfaces_Point(HookupServer* context) override;
    Hookup_DF* MakeHookup_Point(DataFlow* consumer, int32_t id, HookupServer* context) override;

    // Links the grid holders to the document's interfaces.
    int32_t BindDocument(ZephNode* document) override;
    int32_t Clone(NodeMap* map, int32_t requestedType, int32_t conversionFlag,
                  int32_t shallow) override;
    // Everything from another component node, converting between colour,
    // percent and bump where the output types differ and flag is 1.
    int32_t CopyCommon(ZephNode* other, NodeMap* map, int32_t flag) override;
    int32_t RedirectLinks(HookupServer* newProducer, HookupServer* oldProducer) override;
    ColorRGB EvaluateColor(SampleRecord* sample) override;
    // The plug-in's answer as it is: plug-ins answer on the 0 to 1 scale.
    ColorRGB EvaluateUnitColor(SampleRecord* sample) override;

    // A linked control's value as the plug-in reads it. A control linked to
    // another component node's output evaluates that node here, inline,
    // rather than through the hookup's and the node's virtual calls: each
    // node of a chain is then one frame deep (the callback) instead of
    // three, which keeps deep chains within the processor's return
    // prediction.
    static ColorRGB ReadUnitColor(const DFcolor& holder);
    static float ReadPercent(const DFpercent& holder);
    float EvaluatePercent(SampleRecord* sample) override;
    float EvaluateBump(SampleRecord* sample) override;
    float EvaluateSamplePercent(SampleRecord* sample) override;
    // Whether the linkable percent control "Input" exists and is linked.
    bool IsInputLinked() override;
    // The percent at an all-zero sample with the identity transform.
    float EvaluateRestPercent() override;
    void RemapSplineAxis(float a1, float a2, float b1, float b2) override;

    // The entry after its node line: "{", the base block, "Common:" and one
    // line per control up to the closing "}". Context is the node table.
    int32_t Read(std::istream& stream, StreamContext context) override;
    // The node line, "{", the base block, "Common:", the controls, "}".
    int32_t Write(std::ostream& stream, StreamContext context) override;

    // A new description named after the component; the one passed in is
    // deleted, like every description handed to a node.
    ControlDescription* DescribeControls(ControlDescription* description) override;
    // Tells the plug-in which control changed, then copies the controls'
    // enabled flags into the description.
    int32_t ControlsChanged(ControlDescription* description, int32_t entryIndex) override;

    // The attach operation behind the attach callbacks: the new control's
    // handle, or null after a message with the node's source.
    void* AttachControl(int32_t kind, const char* name, int32_t layoutId, bool descriptionFlag,
                        uint32_t flags, bool linkable, bool fixedKind);
    // The control of this node with that handle, or none.
    ComponentControl* FindControl(const void* handle);
    // The first control of that name, or none.
    ComponentControl* FindControl(const std::string& name);
    const std::vector<std::unique_ptr<ComponentControl>>& Controls() const { return controls_; }

    // Logs with the node's source: "Component  ", the plug-in's class name,
    // " - ", its component name and the type word in parentheses.
    void PostMessage(int32_t severity, const std::string& text) const;
    const std::string& MessageSource() const { return messageSource_; }

    // Role changes a plug-in asks for while it builds its instance.
    void DisableTransforms() { transformsShown_ = false; }
    void MakeGenerator();
    void MakeTrigger();
    bool TransformsShown() const { return transformsShown_; }

    SplineValue* Spline() const { return spline_.get(); }
    QMInstance Instance() const { return instance_; }
    int32_t PluginClassIndex() const { return pluginClassIndex_; }
    int32_t PluginComponentIndex() const { return pluginComponentIndex_; }

    // The document's grid counts, which the plug-in reads through the
    // callbacks; the other information callbacks answer the current sample.
    DFint xGrids{0};
    DFint yGrids{0};

  private:
    T_DynamicTexture(ComponentLibrary* library, int32_t pluginClassIndex,
                     int32_t pluginComponentIndex, int32_t type);
    bool Construct(int32_t fresh);
    // The plug-in's answer at the sample (none: the current one), on the
    // 0 to 1 scale and finite.
    ColorRGB EvaluateComponent(SampleRecord* sample);
    // Zero for each value that is not finite, reported once (see below).
    ColorRGB Finite(QMColor result);
    bool OffersOutput(int32_t type) const { return Type() == type; }

    // File text of the controls (dynamic_texture_text.cpp).
    int32_t ReadControlLine(std::istream& stream, const char* line, NodeTable* table);
    int32_t WriteControl(std::ostream& stream, ComponentControl& control, NodeTable* table);

    ComponentLibrary* library_;
    const int32_t pluginClassIndex_;
    const int32_t pluginComponentIndex_;
    QMInstance instance_ = nullptr;
    bool transformsShown_ = true;
    std::vector<std::unique_ptr<ComponentControl>> controls_;
    std::unique_ptr<SplineValue> spline_;
    std::string messageSource_;
    QMComp_Update_Fn update_ = nullptr;
    QMComp_CopyComponent_Fn copyComponent_ = nullptr;
    QMComp_Evaluate_Fn evaluate_ = nullptr;
    // Whether a non-finite value of this node was reported; the node and all
    // its clones share it, so a texture rendered on many threads reports each
    // node once.
    std::shared_ptr<std::atomic<bool>> nonFiniteReported_ =
        std::make_shared<std::atomic<bool>>(false);
};

// Inline: a chain of nodes nests one evaluation per node, and every frame less
// keeps deep chains within the processor's return prediction.
inline ColorRGB T_DynamicTexture::EvaluateComponent(SampleRecord* sample) {
    if (sample != nullptr) {
        EnterSample(*sample);
    } else {
        UpdateTexturePoint();
    }
    const QMColor result =
        evaluate_(instance_, reinterpret_cast<QMSampleRecord*>(&CurrentSample()));
    // x - x is 0 for a finite x and not a number otherwise: one test for all
    // three channels.
    if ((result.r - result.r) + (result.g - result.g) + (result.b - result.b) == 0.0f) {
        return ColorRGB{result.r, result.g, result.b};
    }
    return Finite(result);
}

inline ColorRGB T_DynamicTexture::ReadUnitColor(const DFcolor& holder) {
    Hookup_DF* link = holder.LinkHookup();
    Hookup_Color_Texture* output =
        link != nullptr ? static_cast<Hookup_Color*>(link)->DirectOutput() : nullptr;
    if (output == nullptr) {
        return holder.GetUnitColor();
    }
    const TextureSourceLink::Read read(output->SourceLink());
    SampleRecord* sample = read.Sample();
    return sample != nullptr
               ? static_cast<T_DynamicTexture*>(output->Node())->EvaluateComponent(sample)
               : ColorRGB{};
}

inline float T_DynamicTexture::ReadPercent(const DFpercent& holder) {
    Hookup_DF* link = holder.LinkHookup();
    Hookup_Percent_Texture* output =
        link != nullptr ? static_cast<Hookup_Percent*>(link)->DirectOutput() : nullptr;
    if (output == nullptr) {
        return holder.GetPercent();
    }
    const TextureSourceLink::Read read(output->SourceLink());
    SampleRecord* sample = read.Sample();
    return sample != nullptr
               ? static_cast<T_DynamicTexture*>(output->Node())->EvaluateComponent(sample).red
               : 0.0f;
}
