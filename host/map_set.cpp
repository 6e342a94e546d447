/*
 * Holds the table of known maps and turns a user's list of names into rows of it, then a shaded
 * surface point into the numbers of each map. ParseMapList copies the chosen rows in the order
 * given, and that order is also the channel order of the image, so counting, filling and writing
 * must all use the same list.
 */
#include "host/map_set.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace {

// Columns after the name: channel count, colour, signed -1 to 1. The count must match what
// MapValues stores for that kind.
constexpr MapDefinition kMaps[] = {
    {MapKind::kBaseColor, "basecolor", 3, true, false},
    {MapKind::kMetallic, "metallic", 1, false, false},
    {MapKind::kRoughness, "roughness", 1, false, false},
    {MapKind::kNormal, "normal", 3, false, true},
    {MapKind::kHeight, "height", 1, false, false},
    {MapKind::kEmission, "emission", 3, true, false},
    {MapKind::kOpacity, "opacity", 1, false, false},
    {MapKind::kSpecular, "specular", 1, false, false},
    {MapKind::kCoat, "coat", 1, false, false},
    {MapKind::kCoatRoughness, "coat_roughness", 1, false, false},
    {MapKind::kAo, "ao", 1, false, false},
};

// What "pbr" expands to. Each name has to be in kMaps, or parsing "pbr" fails.
constexpr std::string_view kUsualSet[] = {"basecolor", "metallic", "roughness", "normal", "height"};

const MapDefinition* FindMap(std::string_view name) {
    for (const MapDefinition& map : kMaps) {
        if (name == map.name) {
            return &map;
        }
    }
    return nullptr;
}

// Infinity gives 0, not 1, and NaN is caught here because clamp would pass it through.
float Unit(double v) {
    return std::isfinite(v) ? static_cast<float>(std::clamp(v, 0.0, 1.0)) : 0.0f;
}

}  // namespace

std::string MapNames() {
    std::string names;
    for (const MapDefinition& map : kMaps) {
        names += (names.empty() ? "" : ", ") + std::string(map.name);
    }
    return names;
}

// Fills maps only on success, so a failed parse leaves the caller's list as it was. Since "pbr"
// adds its names one by one through the same check, "pbr,ao" is accepted but "pbr,height" is
// refused as a duplicate.
bool ParseMapList(std::string_view list, std::vector<MapDefinition>* maps, std::string* error) {
    std::vector<MapDefinition> parsed;
    auto add = [&](std::string_view name) {
        const MapDefinition* map = FindMap(name);
        if (map == nullptr) {
            *error = "'" + std::string(name) + "' is not a map (" + MapNames() + " or pbr)";
            return false;
        }
        for (const MapDefinition& earlier : parsed) {
            if (earlier.kind == map->kind) {
                *error = "the map " + std::string(name) + " is named twice";
                return false;
            }
        }
        parsed.push_back(*map);
        return true;
    };
    size_t start = 0;
    // The bound includes list.size() so that a trailing comma is caught: for "ao," start reaches
    // 3, the name is empty and parsing fails. For "ao" start becomes 3 past a size of 2 and the
    // loop ends. An empty list fails too.
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string_view name = list.substr(start, comma - start);
        if (name.empty()) {
            *error = "empty map name in '" + std::string(list) + "'";
            return false;
        }
        if (name == "pbr") {
            for (std::string_view usual : kUsualSet) {
                if (!add(usual)) {
                    return false;
                }
            }
        } else if (!add(name)) {
            return false;
        }
        start = comma + 1;
    }
    *maps = std::move(parsed);
    return true;
}

std::vector<MapDefinition> GltfMapSet() {
    std::vector<MapDefinition> maps;
    std::string ignored;
    // The error can be dropped: these names are all in kMaps, each given once.
    ParseMapList("basecolor,metallic,roughness,normal,emission,ao", &maps, &ignored);
    return maps;
}

// Coverage is not counted, so an image for WriteMaps needs one channel more: 12 for the glTF set,
// 13 with coverage.
int MapChannelCount(const std::vector<MapDefinition>& maps) {
    int count = 0;
    for (const MapDefinition& map : maps) {
        count += map.channels;
    }
    return count;
}

bool NeedsModel(const std::vector<MapDefinition>& maps) {
    for (const MapDefinition& map : maps) {
        if (map.kind == MapKind::kAo) {
            return true;
        }
    }
    return false;
}

// Stores exactly map.channels floats, so out needs that much room. Colours, normals and height are
// not clamped here, which lets float files keep emission above 1.
void MapValues(const MapDefinition& map, const SurfaceLook& look, const MapPoint& point,
               NormalConvention convention, float* out) {
    const HostVec3 tangentNormal = point.tangentNormal;
    const double height = point.height;
    auto color = [out](Rgb c) {
        out[0] = static_cast<float>(c.r);
        out[1] = static_cast<float>(c.g);
        out[2] = static_cast<float>(c.b);
    };
    switch (map.kind) {
        case MapKind::kBaseColor:
            color(look.baseColor);
            break;
        case MapKind::kMetallic:
            out[0] = Unit(look.metallic);
            break;
        case MapKind::kRoughness:
            // The look's roughness is the GGX alpha; maps carry the
            // perceptual roughness whose square it is.
            out[0] = Unit(std::sqrt(std::max(look.roughness, 0.0)));
            break;
        case MapKind::kNormal:
            out[0] = static_cast<float>(tangentNormal.x);
            // The two conventions differ in the sign of Y: 0.3 becomes -0.3, which an integer file
            // stores as 0.35 instead of 0.65.
            out[1] = static_cast<float>(convention == NormalConvention::kDirectX ? -tangentNormal.y
                                                                                 : tangentNormal.y);
            out[2] = static_cast<float>(tangentNormal.z);
            break;
        case MapKind::kHeight:
            out[0] = static_cast<float>(std::isfinite(height) ? height : 0.0);
            break;
        case MapKind::kEmission:
            color(look.emission);
            break;
        case MapKind::kOpacity:
            out[0] = Unit(look.opacity);
            break;
        case MapKind::kSpecular:
            // The principled convention: 0.5 is F0 = 4 %, 1 is 8 %.
            out[0] = Unit(look.specularF0 / 0.08);
            break;
        case MapKind::kCoat:
            out[0] = Unit(look.coat);
            break;
        case MapKind::kCoatRoughness:
            // Stored as alpha like the base roughness, so 0.09 is written as 0.3.
            out[0] = Unit(std::sqrt(std::max(look.coatRoughness, 0.0)));
            break;
        case MapKind::kAo:
            out[0] = Unit(point.occlusion);
            break;
    }
}

}  // namespace host
