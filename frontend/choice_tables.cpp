/*
 * Keeps the shaded texture's source and alpha choices and the kind names in constant tables and
 * finds entries by index. A choice's number is its row, so reordering rows changes what a stored
 * number selects. Returned pointers refer to static storage, so callers release nothing.
 */
#include "frontend/choice_tables.h"

#include "engine/kve_interface.h"

namespace frontend {
namespace {

// Rows 0 and 2 must stay in place because kSourceColor and kSourceColorBump name them. A missing
// row would still compile and leave a null name at the end.
constexpr ShadedChoice kSources[kSourceCount] = {
    {"Color", KVE_ATTR_COLOR},
    {"Bump", KVE_ATTR_BUMP},
    {"Color+Bump", kCombinedAttribute},
    {"Diffuse level", KVE_ATTR_DIFFUSE_LEVEL},
    {"Specular level", KVE_ATTR_SPECULAR_LEVEL},
    {"Glossiness", KVE_ATTR_GLOSSINESS},
    {"Reflectivity", KVE_ATTR_REFLECTIVITY},
    {"Metal level", KVE_ATTR_METAL_LEVEL},
    {"Anisotropy", KVE_ATTR_ANISOTROPY},
    {"Luminosity", KVE_ATTR_LUMINOSITY},
    {"Transparency", KVE_ATTR_TRANSPARENCY},
    {"Alpha", KVE_ATTR_ALPHA},
};

// Row numbers differ from the source table: KVE_ATTR_ALPHA is 10 here but 11 there, so an index
// into one table cannot be used in the other.
constexpr ShadedChoice kAlphas[kAlphaCount] = {
    {"None", kCombinedAttribute},
    {"Diffuse level", KVE_ATTR_DIFFUSE_LEVEL},
    {"Specular level", KVE_ATTR_SPECULAR_LEVEL},
    {"Glossiness", KVE_ATTR_GLOSSINESS},
    {"Reflectivity", KVE_ATTR_REFLECTIVITY},
    {"Metal level", KVE_ATTR_METAL_LEVEL},
    {"Anisotropy", KVE_ATTR_ANISOTROPY},
    {"Luminosity", KVE_ATTR_LUMINOSITY},
    {"Transparency", KVE_ATTR_TRANSPARENCY},
    {"Environment", KVE_ATTR_ENVIRONMENT},
    {"Alpha", KVE_ATTR_ALPHA},
    {"CC level", KVE_ATTR_CC_LEVEL},
    {"CC glossiness", KVE_ATTR_CC_GLOSSINESS},
    {"CC thickness", KVE_ATTR_CC_THICKNESS},
    {"CC smoothness", KVE_ATTR_CC_SMOOTHNESS},
};

constexpr const char* kKindNames[4] = {"Unknow", "Color", "Percent", "Bump"};

}  // namespace

const ShadedChoice* FindSourceChoice(int32_t source) {
    return source >= 0 && source < kSourceCount ? &kSources[source] : nullptr;
}

const ShadedChoice* FindAlphaChoice(int32_t alpha) {
    return alpha >= 0 && alpha < kAlphaCount ? &kAlphas[alpha] : nullptr;
}

const char* KindName(int32_t kind) {
    // A kind of 4 or -1 takes entry 0.
    return kind >= 0 && kind < 4 ? kKindNames[kind] : kKindNames[0];
}

}  // namespace frontend
