// The shader's inputs at one sample, read for Shade in one step.

#include "shader/basic_shader.h"

namespace {

// Handed as the scale to both normal lookups in ReadShadingInputs, the bump and the anisotropic
// direction.
constexpr float kBumpScale = 0.25f;

// Reads a function input with the value it maps handed over in extra B.
float MapThrough(DFpercent& function, SampleRecord& current, float value) {
    // GetPercent takes no argument, so the value travels through the current sample. Extra B is
    // put back because the other inputs are read at that same sample.
    const float kept = current.extraB;
    current.extraB = value;
    const float mapped = function.GetPercent();
    current.extraB = kept;
    return mapped;
}

}  // namespace

// The functions in the result capture the shader and its current sample, not the local record, so
// they still work after the return.
ShadingSample Tc_BasicShader::ReadShadingInputs(SampleRecord* sample) {
    ShadingSample read;
    ReadShadingInputs(sample, read);
    return read;
}

void Tc_BasicShader::ReadShadingInputs(SampleRecord* sample, ShadingSample& read) {
    SampleRecord& current = CurrentSample();
    if (sample != nullptr) {
        // A copy, so the bumped normal below does not reach the caller's record.
        current = *sample;
    }
    // Has to follow the copy, which overwrites texturePoint too.
    UpdateTexturePoint();
    ShadingGeometry& geometry = read.geometry;
    // Saved before the bump replaces current.normal, since Shade gets both normals.
    geometry.normal = current.normal;
    if (ZephNode* bump = InputNode(&surfaceBump)) {
        current.normal = bump->EvaluateNormal(&current, sampleSize.GetFloat(), kBumpScale);
    }
    geometry.bumpedNormal = current.normal;
    geometry.incident = incidentVector.GetVector();
    geometry.texturePoint = current.texturePoint;

    ShadingInputs& in = read.inputs;
    // The directions come from the cache as it stands: after a change of rise or rotate,
    // UpdateLightDirections must run before this.
    in.lights[0] = {Light1Direction(), light1Color};
    in.lights[1] = {Light2Direction(), light2Color};
    in.specularLevel = specularLevel.GetPercent();
    in.glossiness = glossiness.GetPercent();
    in.metalHighlight = metalHighlight.GetPercent();
    in.anisotropy = anisotropy.GetPercent();
    in.clearCoatLevel = clearCoatLevel.GetPercent();
    in.clearCoatGlossiness = clearCoatGlossiness.GetPercent();
    in.clearCoatThickness = clearCoatThickness.GetFloat();
    in.clearCoatSmoothing = clearCoatSmoothing.GetPercent();
    in.diffuseLevel = diffuseLevel.GetPercent();
    in.surfaceColor = surfaceColor.GetColor();
    in.luminosity = luminosity.GetPercent();
    in.reflectivity = reflectivity.GetPercent();
    in.transparency = transparency.GetPercent();
    in.alpha = alpha.GetPercent();

    // The inputs that only some shading paths use are read only for them.
    if (in.anisotropy > 0.0f) {
        if (ZephNode* producer = InputNode(&anisotropicDirection)) {
            in.anisotropicDirection =
                producer->EvaluateNormal(&current, sampleSize.GetFloat(), kBumpScale);
        } else {
            // Unlinked, the Y axis goes through the sample's transform first.
            in.anisotropicDirection = current.transform.Apply(Vec3{0.0f, 1.0f, 0.0f});
        }
    }
    // Both must pass: level 0.5 with the default thickness 0 reads no camera point. The limits are
    // doubles, so a float 0.001f, which lies just above 0.001, passes.
    if (in.clearCoatLevel > 0.001 && in.clearCoatThickness > 0.001) {
        geometry.cameraPoint = cameraPoint.GetPoint();
    }
    if (in.transparency > 0.01f) {
        in.refraction = refraction.GetFloat();
    }
    // Wider than the refraction test: alpha 0.9 with transparency 0 reads the backgrounds but no
    // refraction.
    if (in.transparency > 0.01f || in.alpha < 1.0f) {
        geometry.worldPoint = worldPoint.GetPoint();
        in.backgroundA = backgroundA.GetColor();
        in.backgroundB = backgroundB.GetColor();
    }
    // Shade tells a linked function by its being there: an unlinked one is
    // emptied.
    if (specularFunction.IsLinked()) {
        // Left as a call because the value to map is only worked out inside Shade.
        in.specularFunction = [this, &current](float value) {
            return MapThrough(specularFunction, current, value);
        };
    } else if (in.specularFunction) {
        in.specularFunction = nullptr;
    }
    if (diffuseFunction.IsLinked()) {
        in.diffuseFunction = [this, &current](float value) {
            return MapThrough(diffuseFunction, current, value);
        };
    } else if (in.diffuseFunction) {
        in.diffuseFunction = nullptr;
    }
    // Below both limits a function from an earlier sample stays in the record; Shade goes by the
    // two values here, not by its presence.
    if (in.reflectivity > 0.01f || in.transparency > 0.01f) {
        in.environment = [this, &current](const Vec3& direction) {
            const Vec3 kept = current.point;
            current.point = direction;
            const ColorRGB seen = environment.GetColor();
            current.point = kept;
            return seen;
        };
    }
}
