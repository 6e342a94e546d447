// The shader's control description: the transform entry of the texture
// base, then the twenty-six shader controls in the order of the file block.

#include <new>

#include "model/control_description.h"
#include "model/interface_description.h"
#include "shader/basic_shader.h"

namespace {

// Flag of the two function inputs, which have no place in the layout.
constexpr uint32_t kFunctionFlags = 32;

// Holds what is the same for every shader. DescribeControls pairs row i with handles[i], so
// adding, removing or moving a row needs the same change in that array and in the count of 26 used
// by the table, the array and the loop.
struct ControlRow {
    const char* name;
    int32_t kind;
    // Position in the layout, separate from row order: light 1 takes 0, 2 and 4 and light 2 takes
    // 1, 3 and 5. Five rows have -1, and no other value repeats.
    int32_t layoutId;
    bool descriptionFlag;
    // False for the six light values, whose handles point at plain ColorRGB and float members;
    // true where the handle points at a DataFlow holder.
    bool linkable;
    float minimum;  // equal minimum and maximum: the kind's default range
    float maximum;
    uint32_t flags;
};

// Handles are filled in the same order by Handles() below.
constexpr ControlRow kControls[26] = {
    {"Light1_Color", kValueColor, 0, false, false, 0, 0, 0},
    {"Light1_Rise", kValuePercent, 2, true, false, 0, 0, 0},
    {"Light1_Rotate", kValuePercent, 4, true, false, 0, 0, 0},
    {"Light2_Color", kValueColor, 1, false, false, 0, 0, 0},
    {"Light2_Rise", kValuePercent, 3, true, false, 0, 0, 0},
    {"Light2_Rotate", kValuePercent, 5, true, false, 0, 0, 0},
    {"Surface_Color", kValueColor, 8, false, true, 0, 0, 0},
    {"Diffuse_Level", kValuePercent, 9, false, true, 0, 0, 0},
    {"Diffuse_Function", kValuePercent, -1, false, true, 0, 0, kFunctionFlags},
    {"Luminosity", kValuePercent, 11, false, true, 0, 0, 0},
    {"Specular_Level", kValuePercent, 12, false, true, 0, 0, 0},
    {"Specular_Function", kValuePercent, -1, false, true, 0, 0, kFunctionFlags},
    {"Glossiness", kValuePercent, 13, false, true, 0, 0, 0},
    {"Metal_Highlight", kValuePercent, 14, false, true, 0, 0, 0},
    {"Anisotropy", kValuePercent, 15, false, true, 0, 0, 0},
    {"Anisotropic_Direction", kValueBump, -1, false, true, 0, 0, 0},
    {"Reflectivity", kValuePercent, 16, false, true, 0, 0, 0},
    {"Environment", kValueColor, 17, false, true, 0, 0, 0},
    {"Transparency", kValuePercent, 18, false, true, 0, 0, 0},
    {"Refraction", kValueBump, 19, false, true, 0.2f, 5.0f, 0},
    {"Clear_Coat_Level", kValuePercent, 20, false, true, 0, 0, 0},
    {"Clear_Coat_Glossiness", kValuePercent, 21, false, true, 0, 0, 0},
    {"Clear_Coat_Thickness", kValueBump, 22, false, true, 0, 0, 0},
    {"Clear_Coat_Smoothing", kValuePercent, 23, false, true, 0, 0, 0},
    {"Surface_Bump", kValueBump, -1, false, true, 0, 0, 0},
    {"Alpha", kValuePercent, -1, false, true, 0, 0, 0},
};

}  // namespace

ControlDescription* Tc_BasicShader::DescribeControls(ControlDescription* description) {
    // Deleted before anything can fail, so the caller's pointer is dead even when the result is
    // null. Null is accepted, as delete ignores it.
    delete description;
    auto* made = new (std::nothrow) ControlDescription(
        "Torvelle_Shader", static_cast<InterfaceServer*>(this), static_cast<HookupServer*>(this));
    if (made == nullptr) {
        return nullptr;
    }
    // The base adds its entry first, so the shader's rows come after it and their index in the
    // description is not their index in kControls. The returned pointer replaces made and may be
    // null.
    made = QMTexture::DescribeControls(made);
    if (made == nullptr) {
        return nullptr;
    }
    // These addresses lie inside this shader, so the description's handles are good only while the
    // shader lives. As void pointers they lose their type, and the row's kind has to tell it.
    void* const handles[26] = {
        &light1Color,        &light1Rise,
        &light1Rotate,       &light2Color,
        &light2Rise,         &light2Rotate,
        &surfaceColor,       &diffuseLevel,
        &diffuseFunction,    &luminosity,
        &specularLevel,      &specularFunction,
        &glossiness,         &metalHighlight,
        &anisotropy,         &anisotropicDirection,
        &reflectivity,       &environment,
        &transparency,       &refraction,
        &clearCoatLevel,     &clearCoatGlossiness,
        &clearCoatThickness, &clearCoatSmoothing,
        &surfaceBump,        &alpha,
    };
    for (int i = 0; i < 26; ++i) {
        const ControlRow& row = kControls[i];
        ControlDescriptionEntry entry;
        bool added = false;
        // Filling or adding an entry may run out of memory. Catching that here turns it into an
        // ordinary failure, so made is deleted below and not leaked.
        try {
            entry.name = row.name;
            entry.handle = handles[i];
            entry.kind = row.kind;
            entry.layoutId = row.layoutId;
            entry.linkable = row.linkable;
            entry.descriptionFlag = row.descriptionFlag;
            entry.enabled = true;
            // Both limits are 0 in every row but Refraction, which sets 0.2 to 5.
            entry.minimum = row.minimum;
            entry.maximum = row.maximum;
            entry.flags = row.flags;
            added = made->AddEntry(entry);
        } catch (const std::bad_alloc&) {
            added = false;
        }
        // One failed entry discards the whole description: the caller gets all the controls or
        // null, never a partial list.
        if (!added) {
            delete made;
            return nullptr;
        }
    }
    return made;
}
