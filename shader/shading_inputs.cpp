/*
 * Makes the given sample the shader's current one, replaces its normal with the bumped one and
 * then reads the inputs, so the getters work at that sample. The order matters: the plain normal
 * is saved before the bump overwrites it, and the inputs are read after. The functions stored for
 * Shade hand their argument over through a field of the same sample, so calling them changes that
 * sample for a moment.
 */
#include "shader/shading_inputs.h"

#include "shader/basic_shader.h"

namespace {

constexpr float kBumpScale = 0.25f;

// Reads a function input with the value it maps handed over in extra B.
float MapThrough(DFpercent& function, SampleRecord& current, float value) {
    // Put back afterwards, so that later reads at this sample do not find the handed-over value in
    // extra B.
    const float kept = current.extraB;
    current.extraB = value;
    const float mapped = function.GetPercent();
    current.extraB = kept;
    return mapped;
}

}  // namespace

ShadingSample ReadShadingInputs(Tc_BasicShader& shader, SampleRecord* sample) {
    ShadingSample read;
    ReadShadingInputs(shader, sample, read);
    return read;
}

void ReadShadingInputs(Tc_BasicShader& shader, SampleRecord* sample, ShadingSample& read) {
    // A reference to the shader's own record, so the assignment below changes what its getters
    // see. With a null sample the record stays as it is.
    SampleRecord& current = shader.CurrentSample();
    if (sample != nullptr) {
        current = *sample;
    }
    // Comes after the copy, so that it works on the new sample, and before texturePoint is read
    // below.
    shader.UpdateTexturePoint();
    ShadingGeometry& geometry = read.geometry;
    geometry.normal = current.normal;
    if (ZephNode* bump = shader.InputNode(&shader.surfaceBump)) {
        current.normal = bump->EvaluateNormal(&current, shader.sampleSize.GetFloat(), kBumpScale);
    }
    geometry.bumpedNormal = current.normal;
    geometry.incident = shader.incidentVector.GetVector();
    geometry.texturePoint = current.texturePoint;

    ShadingInputs& in = read.inputs;
    in.lights[0] = {shader.Light1Direction(), shader.light1Color};
    in.lights[1] = {shader.Light2Direction(), shader.light2Color};
    in.specularLevel = shader.specularLevel.GetPercent();
    in.glossiness = shader.glossiness.GetPercent();
    in.metalHighlight = shader.metalHighlight.GetPercent();
    in.anisotropy = shader.anisotropy.GetPercent();
    in.clearCoatLevel = shader.clearCoatLevel.GetPercent();
    in.clearCoatGlossiness = shader.clearCoatGlossiness.GetPercent();
    in.clearCoatThickness = shader.clearCoatThickness.GetFloat();
    in.clearCoatSmoothing = shader.clearCoatSmoothing.GetPercent();
    in.diffuseLevel = shader.diffuseLevel.GetPercent();
    in.surfaceColor = shader.surfaceColor.GetColor();
    in.luminosity = shader.luminosity.GetPercent();
    in.reflectivity = shader.reflectivity.GetPercent();
    in.transparency = shader.transparency.GetPercent();
    in.alpha = shader.alpha.GetPercent();

    // The inputs that only some shading paths use are read only for them.
    if (in.anisotropy > 0.0f) {
        if (ZephNode* producer = shader.InputNode(&shader.anisotropicDirection)) {
            in.anisotropicDirection =
                producer->EvaluateNormal(&current, shader.sampleSize.GetFloat(), kBumpScale);
        } else {
            // With no link the tangent is the y axis taken through the sample's transform.
            in.anisotropicDirection = current.transform.Apply(Vec3{0.0f, 1.0f, 0.0f});
        }
    }
    // These thresholds repeat the ones Shade tests. If Shade came to use an input at a lower
    // value, it would find a default or an earlier sample's value here.
    if (in.clearCoatLevel > 0.001 && in.clearCoatThickness > 0.001) {
        geometry.cameraPoint = shader.cameraPoint.GetPoint();
    }
    if (in.transparency > 0.01f) {
        in.refraction = shader.refraction.GetFloat();
    }
    if (in.transparency > 0.01f || in.alpha < 1.0f) {
        geometry.worldPoint = shader.worldPoint.GetPoint();
        in.backgroundA = shader.backgroundA.GetColor();
        in.backgroundB = shader.backgroundB.GetColor();
    }
    // Shade tells a linked function by its being there: an unlinked one is
    // emptied.
    if (shader.specularFunction.IsLinked()) {
        in.specularFunction = [&shader, &current](float value) {
            return MapThrough(shader.specularFunction, current, value);
        };
    } else if (in.specularFunction) {
        // Reached when a reused record still holds an earlier sample's function; left in place,
        // Shade would go on calling it.
        in.specularFunction = nullptr;
    }
    if (shader.diffuseFunction.IsLinked()) {
        in.diffuseFunction = [&shader, &current](float value) {
            return MapThrough(shader.diffuseFunction, current, value);
        };
    } else if (in.diffuseFunction) {
        in.diffuseFunction = nullptr;
    }
    // Needs no emptying branch: Shade calls the environment only past these same two thresholds,
    // so a leftover one is not called.
    if (in.reflectivity > 0.01f || in.transparency > 0.01f) {
        in.environment = [&shader, &current](const Vec3& direction) {
            const Vec3 kept = current.point;
            current.point = direction;
            const ColorRGB seen = shader.environment.GetColor();
            current.point = kept;
            return seen;
        };
    }
}
