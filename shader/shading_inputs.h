#pragma once

#include "model/sample_record.h"
#include "shader/shading.h"

class Tc_BasicShader;

// One sample's arguments of Shade, read from the shader.
struct ShadingSample {
    ShadingInputs inputs;
    ShadingGeometry geometry;
};

// Takes the sample (when given) into the shader's current sample, bumps its
// normal through Surface_Bump (the bumped normal stays there), and reads
// at it every input that Shade can use with these values: the anisotropic
// direction only with some anisotropy, the camera point only for a thick
// coat, refraction, world point and backgrounds only behind transparency or
// alpha. The functions in the inputs read the linked diffuse and specular
// functions (the value handed over in extra B) and the environment (looked
// up at the direction as the point) at that sample, restoring extra B and
// the point; they refer to the shader, so they are for use while it lives
// and before its current sample changes.
ShadingSample ReadShadingInputs(Tc_BasicShader& shader, SampleRecord* sample);

// The same into a record that an earlier sample filled: every input that
// Shade can use with the values read now is written, and the others keep
// what they held, which Shade does not look at. Spares clearing the whole
// record at every sample.
void ReadShadingInputs(Tc_BasicShader& shader, SampleRecord* sample, ShadingSample& read);
