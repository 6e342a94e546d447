#pragma once

// The names of the shader's source and alpha choices, in the order of their
// numbers in the parameter block; set-up reports the choices by these names.
namespace host {

inline constexpr const char* kSourceNames[] = {
    "Color",        "Bump",        "Color+Bump", "Diffuse level", "Specular level", "Glossiness",
    "Reflectivity", "Metal level", "Anisotropy", "Luminosity",    "Transparency",   "Alpha",
};

inline constexpr const char* kAlphaNames[] = {
    "None",        "Diffuse level", "Specular level", "Glossiness",   "Reflectivity",
    "Metal level", "Anisotropy",    "Luminosity",     "Transparency", "Environment",
    "Alpha",       "CC level",      "CC glossiness",  "CC thickness", "CC smoothness",
};

// The source word that leaves the choice to set-up (QUINTRELMR_SOURCE_AUTO).
inline constexpr const char kAutoSourceName[] = "auto";

}  // namespace host
