#include "frontend/choice_tables.h"

namespace frontend {
namespace {

constexpr ShadedChoice kSources[kSourceCount] = {
    {"Color", 0},         {"Bump", 21},          {"Color+Bump", kCombinedAttribute},
    {"Diffuse level", 3}, {"Specular level", 6}, {"Glossiness", 9},
    {"Reflectivity", 13}, {"Metal level", 10},   {"Anisotropy", 11},
    {"Luminosity", 5},    {"Transparency", 15},  {"Alpha", 22},
};

constexpr ShadedChoice kAlphas[kAlphaCount] = {
    {"None", kCombinedAttribute}, {"Diffuse level", 3}, {"Specular level", 6}, {"Glossiness", 9},
    {"Reflectivity", 13},         {"Metal level", 10},  {"Anisotropy", 11},    {"Luminosity", 5},
    {"Transparency", 15},         {"Environment", 14},  {"Alpha", 22},         {"CC level", 17},
    {"CC glossiness", 18},        {"CC thickness", 19}, {"CC smoothness", 20},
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
    return kind >= 0 && kind < 4 ? kKindNames[kind] : kKindNames[0];
}

}  // namespace frontend
