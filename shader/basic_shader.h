#pragma once

#include <cstdint>
#include <iosfwd>

#include "model/dataflow.h"
#include "model/qm_texture.h"
#include "model/sample_record.h"
#include "shader/basic_shader_schema.h"
#include "shader/shading.h"
#include "values/color_rgb.h"
#include "values/vec3.h"

class NodeMap;

// The built-in surface shader: a texture node of type Shaded whose colour is
// a fully lit surface colour. Six plain light values, twenty linkable inputs
// and six hidden inputs that the document feeds per sample.
class Tc_BasicShader : public QMTexture {
  public:
    Tc_BasicShader();
    // Holders are members: they unlink before the texture base empties its
    // hookup list.
    ~Tc_BasicShader() override = default;

    // The producers of the linked inputs, one entry per linked input.
    NodeList* ListInputNodes() override;
    // Links the hidden inputs to the document's interfaces of those names.
    // 1 without a document or when a name is missing (the other inputs are
    // still bound), a failed link's result, else 0.
    int32_t BindDocument(ZephNode* document) override;
    int32_t Clone(NodeMap* map, int32_t requestedType, int32_t conversionFlag,
                  int32_t shallow) override;
    // Another shader's values and links; 1 when other is not a shader.
    int32_t CopyFrom(ZephNode* other, NodeMap* map, int32_t flag) override;
    int32_t RedirectLinks(HookupServer* newProducer, HookupServer* oldProducer) override;
    // A new description named "Torvelle_Shader". The one passed in is not
    // used; it is handed over like every description passed in, and deleted.
    ControlDescription* DescribeControls(ControlDescription* description) override;
    int32_t ControlsChanged(ControlDescription* description, int32_t index) override;
    // The entry after its node line: "{", the layout and transform lines,
    // the "Color:" block and the closing "}". Context is the node table.
    int32_t Read(std::istream& stream, StreamContext context) override;
    int32_t Write(std::ostream& stream, StreamContext context) override;
    // The lit surface colour, 0 to 255 per channel.
    ColorRGB EvaluateColor(SampleRecord* sample) override;

    // kShaderSchema; the holders of its inputs and the light values.
    const NodeSchema* Schema() const override;
    DataFlow* Holder(int32_t index) override;
    void* PlainValue(int32_t index) override;

    // Single attributes at a sample.
    virtual ColorRGB GetSurfaceColor(SampleRecord* sample);
    virtual float GetDiffuseLevel(SampleRecord* sample);
    virtual float GetDiffuseFunction(SampleRecord* sample);
    virtual float GetLuminosity(SampleRecord* sample);
    virtual float GetSpecularLevel(SampleRecord* sample);
    virtual float GetSpecularFunction(SampleRecord* sample);
    virtual float GetGlossiness(SampleRecord* sample);
    virtual float GetMetalHighlight(SampleRecord* sample);
    virtual float GetAnisotropy(SampleRecord* sample);
    // The linked texture's normal; 0, 1, 0 when unlinked.
    virtual Vec3 GetAnisotropicDirection(SampleRecord* sample, float step, float scale);
    virtual float GetReflectivity(SampleRecord* sample);
    virtual ColorRGB GetEnvironment(SampleRecord* sample);
    virtual float GetTransparency(SampleRecord* sample);
    virtual float GetRefraction(SampleRecord* sample);
    virtual float GetClearCoatLevel(SampleRecord* sample);
    virtual float GetClearCoatGlossiness(SampleRecord* sample);
    virtual float GetClearCoatThickness(SampleRecord* sample);
    virtual float GetClearCoatSmoothing(SampleRecord* sample);
    // The linked texture's normal; the sample's normal when unlinked.
    virtual Vec3 GetSurfaceBump(SampleRecord* sample, float step, float scale);
    // The linked texture's bump height; 0 when unlinked.
    virtual float GetElevation(SampleRecord* sample);
    virtual float GetAlpha(SampleRecord* sample);

    // The node behind each input when it is a texture (or generator; with
    // allowNested also a source-1 node) of the expected type, else none.
    virtual ZephNode* GetSurfaceColorSource(bool allowNested);
    virtual ZephNode* GetDiffuseLevelSource(bool allowNested);
    virtual ZephNode* GetDiffuseFunctionSource(bool allowNested);
    virtual ZephNode* GetLuminositySource(bool allowNested);
    virtual ZephNode* GetSpecularLevelSource(bool allowNested);
    virtual ZephNode* GetSpecularFunctionSource(bool allowNested);
    virtual ZephNode* GetGlossinessSource(bool allowNested);
    virtual ZephNode* GetMetalHighlightSource(bool allowNested);
    virtual ZephNode* GetAnisotropySource(bool allowNested);
    virtual ZephNode* GetAnisotropicDirectionSource(bool allowNested);
    virtual ZephNode* GetReflectivitySource(bool allowNested);
    virtual ZephNode* GetEnvironmentSource(bool allowNested);
    virtual ZephNode* GetTransparencySource(bool allowNested);
    virtual ZephNode* GetRefractionSource(bool allowNested);
    virtual ZephNode* GetClearCoatLevelSource(bool allowNested);
    virtual ZephNode* GetClearCoatGlossinessSource(bool allowNested);
    virtual ZephNode* GetClearCoatThicknessSource(bool allowNested);
    virtual ZephNode* GetClearCoatSmoothingSource(bool allowNested);
    virtual ZephNode* GetSurfaceBumpSource(bool allowNested);
    virtual ZephNode* GetAlphaSource(bool allowNested);

    // Takes the sample (when given) into the current sample, bumps its
    // normal through Surface_Bump (the bumped normal stays there), and reads
    // at it every input that Shade can use with these values: the anisotropic
    // direction only with some anisotropy, the camera point only for a thick
    // coat, refraction, world point and backgrounds only behind transparency or
    // alpha. The functions in the inputs read the linked diffuse and specular
    // functions (the value handed over in extra B) and the environment (looked
    // up at the direction as the point) at that sample, restoring extra B and
    // the point; they refer to this shader, so they are for use while it lives
    // and before its current sample changes.
    ShadingSample ReadShadingInputs(SampleRecord* sample);
    // The same into a record that an earlier sample filled: every input that
    // Shade can use with the values read now is written, and the others keep
    // what they held, which Shade does not look at. Spares clearing the whole
    // record at every sample.
    void ReadShadingInputs(SampleRecord* sample, ShadingSample& read);

    // The source getters by input.
    ZephNode* GetAttributeSource(ShaderInput input, bool allowNested);
    // The input behind surface attribute 0 to 22 (0 and 8 share one, so do
    // 1 and 3, and 2 and 21); false for any other attribute.
    static bool AttributeInput(int32_t attribute, ShaderInput* input);
    // Whether the input behind the attribute is linked: with texturesOnly,
    // only to a texture its source getter accepts; false out of 0 to 22.
    bool IsAttributeLinked(int32_t attribute, bool texturesOnly);

    // Brings the two light directions up to date with the rise and rotate
    // values; a light whose values have not changed since its direction was
    // computed keeps it.
    void UpdateLightDirections();
    // The direction of a light of rise r and rotate t (fractions).
    static Vec3 LightDirection(float rise, float rotate);

    static constexpr float kDefaultLight1Rise = ShaderControl(ShaderLight::Light1Rise).value.number;
    static constexpr float kDefaultLight1Rotate =
        ShaderControl(ShaderLight::Light1Rotate).value.number;
    static constexpr float kDefaultLight2Rise = ShaderControl(ShaderLight::Light2Rise).value.number;
    static constexpr float kDefaultLight2Rotate =
        ShaderControl(ShaderLight::Light2Rotate).value.number;

    // Plain light values.
    ColorRGB light1Color = ShaderControl(ShaderLight::Light1Color).value.color;
    float light1Rise = kDefaultLight1Rise;
    float light1Rotate = kDefaultLight1Rotate;
    ColorRGB light2Color = ShaderControl(ShaderLight::Light2Color).value.color;
    float light2Rise = kDefaultLight2Rise;
    float light2Rotate = kDefaultLight2Rotate;
    const Vec3& Light1Direction() const { return light1_.direction; }
    const Vec3& Light2Direction() const { return light2_.direction; }

    // Linkable inputs, with the defaults of the schema.
    DFcolor surfaceColor{ShaderDefault<ShaderInput::SurfaceColor>()};
    DFpercent diffuseLevel{ShaderDefault<ShaderInput::DiffuseLevel>()};
    DFpercent diffuseFunction{ShaderDefault<ShaderInput::DiffuseFunction>()};
    DFpercent luminosity{ShaderDefault<ShaderInput::Luminosity>()};
    DFpercent specularLevel{ShaderDefault<ShaderInput::SpecularLevel>()};
    DFpercent specularFunction{ShaderDefault<ShaderInput::SpecularFunction>()};
    DFpercent glossiness{ShaderDefault<ShaderInput::Glossiness>()};
    DFpercent metalHighlight{ShaderDefault<ShaderInput::MetalHighlight>()};
    DFpercent anisotropy{ShaderDefault<ShaderInput::Anisotropy>()};
    DFfloat anisotropicDirection{ShaderDefault<ShaderInput::AnisotropicDirection>()};
    DFpercent reflectivity{ShaderDefault<ShaderInput::Reflectivity>()};
    DFcolor environment{ShaderDefault<ShaderInput::Environment>()};
    DFpercent transparency{ShaderDefault<ShaderInput::Transparency>()};
    DFfloat refraction{ShaderDefault<ShaderInput::Refraction>()};
    DFpercent clearCoatLevel{ShaderDefault<ShaderInput::ClearCoatLevel>()};
    DFpercent clearCoatGlossiness{ShaderDefault<ShaderInput::ClearCoatGlossiness>()};
    DFfloat clearCoatThickness{ShaderDefault<ShaderInput::ClearCoatThickness>()};
    DFpercent clearCoatSmoothing{ShaderDefault<ShaderInput::ClearCoatSmoothing>()};
    DFfloat surfaceBump{ShaderDefault<ShaderInput::SurfaceBump>()};
    DFpercent alpha{ShaderDefault<ShaderInput::Alpha>()};

    // Hidden inputs, fed by the document after BindDocument.
    DFvec3 incidentVector{Vec3{0.0f, 0.0f, 1.0f}};
    DFpoint worldPoint;
    DFpoint cameraPoint;
    DFfloat sampleSize{0.0f};
    DFcolor backgroundA;
    DFcolor backgroundB;

    // The holder of an input.
    DataFlow* Input(ShaderInput input);
    // The producer of a linked input as a node, or none.
    ZephNode* InputNode(DataFlow* holder) const;

  private:
    // Copies the sample into the current sample and carries its point into
    // the node's space.
    void TakeSample(SampleRecord* sample);

    int32_t ReadColorBlock(std::istream& stream, NodeTable* nodes);
    int32_t WriteColorBlock(std::ostream& stream, const NodeTable* nodes);

    // A light's direction with the rise and rotate it was computed from,
    // kept bit for bit so that only the very same values reuse it.
    struct LightCache {
        uint32_t riseBits = 0;
        uint32_t rotateBits = 0;
        Vec3 direction;

        static LightCache Of(float rise, float rotate);
        bool MadeFrom(float rise, float rotate) const;
    };

    LightCache light1_;
    LightCache light2_;

    // What EvaluateColor read at the last sample, read into again at the
    // next: clearing a new record at every sample cost more than the
    // reading of several inputs. Not used while in use (a shader reached
    // again through one of its own inputs reads into a record of its own).
    ShadingSample shading_;
    bool shadingInUse_ = false;
};
