/*
 * Prints what a loaded texture contains, line by line through Info: general properties first, then
 * the linked surface attributes of a shaded texture, then the tweaks. PrintListing walks the
 * engine's tweak list by name, and PrintTweak turns each name into an index and a type, the type
 * choosing the getter. The instance is only queried here.
 */
#include <string>

#include "frontend/renderer_binding.h"
#include "frontend/shader_instance.h"

namespace frontend {
namespace {

// Attributes not worth listing as subtrees of a shaded texture.
bool ListedAttribute(int32_t attribute) {
    // A number that is not named here counts as listed, so an attribute added to the engine shows
    // up unless it gets a case.
    switch (attribute) {
        case KVE_ATTR_PERCENT:
        case KVE_ATTR_ELEVATION:
        case KVE_ATTR_DIFFUSE_FUNCTION:
        case KVE_ATTR_SPECULAR_FUNCTION:
        case KVE_ATTR_SPECULAR_COLOR:
        case KVE_ATTR_ANISO_DIR:
        case KVE_ATTR_REFRACTION:
            return false;
        default:
            return true;
    }
}

void PrintTweak(KVE_Instance* instance, const char* name) {
    Info("KVEtweak name:: %s", name);
    // The type is asked for by name but the values by index, so both lookups are needed. The index
    // is used only in the cases that read a value.
    const int32_t index = kve::Tweak_AccessTag(instance, name);
    switch (kve::Tweak_Type(instance, name)) {
        case KVE_TWEAK_NONE:
            Info("KVEtweak UNKNOWN");
            break;
        case KVE_TWEAK_FLOAT:
            Info("..... type:: Float");
            Info("..... file value:: %f",
                 static_cast<double>(kve::Tweak_Get_Float(instance, index)));
            break;
        case KVE_TWEAK_INTEGER:
            Info("..... type:: Integer");
            Info("..... file value:: %d", kve::Tweak_Get_Int(instance, index));
            break;
        case KVE_TWEAK_COLOR: {
            // Zeroed so that the line below prints defined numbers even if the getter writes
            // nothing.
            float rgb[3] = {};
            kve::Tweak_Get_Color(instance, index, rgb);
            Info("..... type:: Color");
            Info("..... file value:: %f, %f, %f", static_cast<double>(rgb[0]),
                 static_cast<double>(rgb[1]), static_cast<double>(rgb[2]));
            break;
        }
        case KVE_TWEAK_PERCENT:
            Info("..... type:: Percent");
            Info("..... file value:: %f",
                 static_cast<double>(kve::Tweak_Get_Float(instance, index)));
            break;
        case KVE_TWEAK_BUMP:
            Info("..... type:: Bump");
            Info("..... file value:: %f",
                 static_cast<double>(kve::Tweak_Get_Float(instance, index)));
            break;
        case KVE_TWEAK_MAPPING:
            Info("..... type:: Mapping");
            Info("..... file value:: %d", kve::Tweak_Get_Int(instance, index));
            break;
        case KVE_TWEAK_SAMPLING:
            Info("..... type:: Sampling");
            Info("..... file value:: %d", kve::Tweak_Get_Int(instance, index));
            break;
        default:  // Boolean and String tweaks have nothing more to show.
            break;
    }
    Info("%s", kSeparator);
}

}  // namespace

// Needs a created instance and a kind already set by ReportKind, since the kind decides whether
// subtrees are listed.
void PrintListing(const InstanceRecord& record, int32_t tweakCount) {
    KVE_Instance* instance = record.instance;
    const float start = kve::GetAnimStart(instance);
    const float end = kve::GetAnimEnd(instance);
    // Animation needs the External Time component and a nonzero range. Any nonzero start takes 1
    // off the end: start 1 and end 1 give 0, so no; start 1 and end 100 give 99, so yes; start 0
    // and end 0 give 0, so no.
    const bool animated = kve::ComponentExists(instance, "External", "Time") != 0 &&
                          end - (start != 0.0f ? 1.0f : 0.0f) != 0.0f;
    Info("..... anim:: %s", animated ? "yes" : "no");
    Info(".... scale:: %f", static_cast<double>(kve::GetScale(instance)));
    const char* description = kve::GetDescription(instance);
    Info("..... desc:: %s", description != nullptr ? description : "");
    Info("%s", kSeparator);

    if (record.kind == KVE_SHADED) {
        for (int32_t attribute = 0; attribute < kSurfaceAttributeCount; ++attribute) {
            // The attribute number is also the index into kSurfaceAttributeNames, so that table
            // must keep the order of the engine's attribute numbers.
            if (ListedAttribute(attribute) && kve::IsLinked(instance, attribute) != 0) {
                Info("%s", kSeparator);
                Info("KVEsubtree :: %s", kSurfaceAttributeNames[attribute]);
            }
        }
        Info("%s", kSeparator);
    }

    Info("%s", kSeparator);
    Info("KVEtweak n:: %d", tweakCount);
    Info("%s", kSeparator);

    // Bounded by the count, so a tweak list that loops cannot hang set-up.
    const char* next = kve::Tweak_First(instance);
    for (int32_t listed = 0; next != nullptr && listed < tweakCount; ++listed) {
        // Copied because several engine calls follow before Tweak_Next needs the name again; the
        // copy does not depend on what they do to the text behind next.
        const std::string name(next);
        PrintTweak(instance, name.c_str());
        next = kve::Tweak_Next(instance, name.c_str());
    }
}

}  // namespace frontend
