#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/host_math.h"
#include "host/pbr_brdf.h"

// The texture maps a pipeline takes from a texture (--maps): each is one
// value of the pbr look's surface (LookFromAttributes), so a renderer that
// reads the maps shades what quintrel-render's pbr look shades.
namespace host {

enum class MapKind {
    kBaseColor,
    kMetallic,
    kRoughness,
    kNormal,
    kHeight,
    kEmission,
    kOpacity,
    kSpecular,
    kCoat,
    kCoatRoughness,
    kAo,
};

struct MapDefinition {
    MapKind kind;
    const char* name;  // as --maps and the file names spell it
    int channels;      // 1 or 3
    // A colour map: sRGB-encoded in integer files. Every other map is data,
    // written as it is.
    bool color;
    bool signedUnit;  // -1..1, written as 0..1 in integer files (normal)
};

// Which way a tangent-space normal map's green points.
enum class NormalConvention { kOpenGl, kDirectX };

// A comma-separated list of map names, or "pbr" for basecolor, metallic,
// roughness, normal and height; each map at most once, in the list's order.
// On failure returns false with error set to a one-line reason.
bool ParseMapList(std::string_view list, std::vector<MapDefinition>* maps, std::string* error);

// The names --maps accepts, for the help text: "basecolor, metallic, ...".
std::string MapNames();

// The maps a glTF material reads (basecolor, metallic, roughness, normal,
// emission, ao): what --export-gltf bakes when --maps is not given.
std::vector<MapDefinition> GltfMapSet();

int MapChannelCount(const std::vector<MapDefinition>& maps);

// What a point gives the maps besides its surface.
struct MapPoint {
    // The shading normal in the tangent frame: X along +U, Y along +V, Z
    // out of the surface.
    HostVec3 tangentNormal{0.0, 0.0, 1.0};
    double height = 0.0;     // the bump height, where the texture has one
    double occlusion = 1.0;  // the share of the hemisphere that sees out
};

// The values of one map at a point whose surface is look; out receives
// map.channels values.
void MapValues(const MapDefinition& map, const SurfaceLook& look, const MapPoint& point,
               NormalConvention convention, float* out);

// Whether the maps name one that the geometry gives (ao): such maps need a
// model (--scene).
bool NeedsModel(const std::vector<MapDefinition>& maps);

}  // namespace host
