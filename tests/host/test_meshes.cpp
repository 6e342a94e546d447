/*
 * Builds small test meshes in memory and writes them out as OBJ, glTF text or binary glTF. The
 * shape builders fill parallel arrays of positions, normals and UVs, which one triangle index
 * addresses together, and the writers rely on that pairing. Both glTF writers go through one JSON
 * builder, which also fills the byte buffer the JSON describes, so it has to run before that
 * buffer is measured, padded or written. The text form carries the buffer inside the JSON as
 * base64, the binary form as a second chunk after it.
 */
#include "tests/host/test_meshes.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

namespace host_test {
namespace {

// Packs three bytes into a 24-bit word and emits it as four 6-bit digits. A short last group
// leaves its absent bytes zero and puts = for the digits they alone would fill: the single byte M
// (77) gives digits 19 and 16, so TQ==.
std::string Base64(const std::string& bytes) {
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to uint8_t matters where char is signed: a byte of 0x80 or more would otherwise
        // widen to a negative number and set bits outside its place.
        uint32_t word = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) {
            word |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        }
        if (i + 2 < bytes.size()) {
            word |= static_cast<uint8_t>(bytes[i + 2]);
        }
        out += kDigits[(word >> 18) & 63];
        out += kDigits[(word >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(word >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[word & 63] : '=';
    }
    return out;
}

// Copies the value's bytes in the host's own order. glTF buffers are little-endian, so the output
// counts on a little-endian host.
template <typename T>
void Append(std::string& buffer, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    buffer.append(bytes, sizeof(T));
}

std::string Matrix(const GltfMatrix& m) {
    std::ostringstream out;
    // 17 significant digits let a double be read back exactly.
    out.precision(17);
    out << "[";
    for (size_t i = 0; i < 16; ++i) {
        out << (i ? "," : "") << m[i];
    }
    out << "]";
    return out.str();
}

}  // namespace

// Lays out rings + 1 rows of segments + 1 vertices, from the south pole to the north. Both counts
// must be positive, since they are divisors. With 8 segments and 4 rings there are 45 vertices and
// 48 triangles.
TestMesh UvSphere(const std::string& name, double radius, int segments, int rings) {
    TestMesh mesh;
    mesh.name = name;
    for (int r = 0; r <= rings; ++r) {
        const double v = static_cast<double>(r) / rings;
        const double latitude = (v - 0.5) * M_PI;
        // The last column repeats the first one's place but has u = 1 rather than 0, so the final
        // strip of triangles does not run back across the whole texture.
        for (int s = 0; s <= segments; ++s) {
            const double u = static_cast<double>(s) / segments;
            const double longitude = u * 2.0 * M_PI;
            const std::array<double, 3> n{std::cos(latitude) * std::cos(longitude),
                                          std::cos(latitude) * std::sin(longitude),
                                          std::sin(latitude)};
            mesh.normals.push_back(n);
            mesh.positions.push_back({n[0] * radius, n[1] * radius, n[2] * radius});
            mesh.uvs.push_back({u, v});
        }
    }
    const auto index = [&](int r, int s) { return static_cast<unsigned>(r * (segments + 1) + s); };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            // Each quad is split in two, wound counter-clockwise seen from outside. In the bottom
            // row the lower edge shrinks to the pole, so the triangle resting on it would have no
            // area and is left out; the test below does the same for the top row.
            if (r > 0) {
                mesh.triangles.push_back({index(r, s), index(r, s + 1), index(r + 1, s + 1)});
            }
            if (r + 1 < rings) {
                mesh.triangles.push_back({index(r, s), index(r + 1, s + 1), index(r + 1, s)});
            }
        }
    }
    return mesh;
}

TestMesh Plane(const std::string& name, double half) {
    TestMesh mesh;
    mesh.name = name;
    mesh.positions = {{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}};
    mesh.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Both triangles turn counter-clockwise seen from +Z, in agreement with the normals.
    mesh.triangles = {{0, 1, 2}, {0, 2, 3}};
    return mesh;
}

// Gives each face four vertices of its own, 24 in all, because a corner has a different normal and
// UV on each of the three faces that meet there.
TestMesh AtlasCube(const std::string& name) {
    TestMesh mesh;
    mesh.name = name;
    // Each face: its normal, and the directions of its U and V.
    const std::array<std::array<std::array<double, 3>, 3>, 6> faces{{
        {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
        {{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}},
        {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}},
        {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
        {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},
        {{{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}},
    }};
    constexpr double kMargin = 0.05;
    for (size_t f = 0; f < faces.size(); ++f) {
        const auto& [n, du, dv] = faces[f];
        // Faces fill the atlas by rows of three; f / 3 is an integer division that picks the row.
        // Face 4 gets the cell at (1/3, 1/2) and, inside the margin, covers U from about 0.383 to
        // 0.617 and V from 0.55 to 0.95.
        const double cellU = static_cast<double>(f % 3) / 3.0;
        const double cellV = static_cast<double>(f / 3) / 2.0;
        const unsigned first = static_cast<unsigned>(mesh.positions.size());
        for (int corner = 0; corner < 4; ++corner) {
            // Corners 0 to 3 run (0,0), (1,0), (1,1), (0,1) in a and b. For each row of the table
            // U cross V equals the normal, so this order is counter-clockwise from outside; a new
            // row must keep that.
            const double a = (corner == 1 || corner == 2) ? 1.0 : 0.0;
            const double b = corner >= 2 ? 1.0 : 0.0;
            std::array<double, 3> p;
            for (int i = 0; i < 3; ++i) {
                p[i] = 0.5 * n[i] + (a - 0.5) * du[i] + (b - 0.5) * dv[i];
            }
            mesh.positions.push_back(p);
            mesh.normals.push_back(n);
            mesh.uvs.push_back({cellU + kMargin + a * (1.0 / 3.0 - 2 * kMargin),
                                cellV + kMargin + b * (0.5 - 2 * kMargin)});
        }
        mesh.triangles.push_back({first, first + 1, first + 2});
        mesh.triangles.push_back({first, first + 2, first + 3});
    }
    return mesh;
}

void WriteObj(const std::string& path, const std::vector<TestMesh>& meshes) {
    std::ofstream out(path);
    out.precision(17);
    // OBJ indices start at 1 and run on through the whole file, so after a mesh of four vertices
    // the next one starts at 5.
    size_t base = 1;
    for (const TestMesh& mesh : meshes) {
        out << "o " << mesh.name << "\n";
        for (const auto& p : mesh.positions) {
            out << "v " << p[0] << " " << p[1] << " " << p[2] << "\n";
        }
        for (const auto& uv : mesh.uvs) {
            out << "vt " << uv[0] << " " << uv[1] << "\n";
        }
        for (const auto& n : mesh.normals) {
            out << "vn " << n[0] << " " << n[1] << " " << n[2] << "\n";
        }
        for (const auto& t : mesh.triangles) {
            out << "f";
            for (unsigned i : t) {
                // One number serves for position, UV and normal, which needs the vt and vn lines
                // to keep step with the v lines. The corner comes out as 1/1/1 with both, 1/1 with
                // UVs alone, 1//1 with normals alone and 1 with neither.
                const size_t k = base + i;
                out << " " << k;
                if (!mesh.uvs.empty() || !mesh.normals.empty()) {
                    out << "/" << (mesh.uvs.empty() ? "" : std::to_string(k));
                }
                if (!mesh.normals.empty()) {
                    out << "/" << k;
                }
            }
            out << "\n";
        }
        base += mesh.positions.size();
    }
}

GltfMatrix GltfIdentity() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

GltfMatrix GltfRotateZScale(double degrees, double scale) {
    // The scale is folded into the sine and cosine. At 90 degrees and scale 2 the first column is
    // about (0, 2, 0), so the X axis lands on +Y at twice its length.
    const double c = std::cos(degrees * M_PI / 180.0) * scale;
    const double s = std::sin(degrees * M_PI / 180.0) * scale;
    return {c, s, 0, 0, -s, c, 0, 0, 0, 0, scale, 0, 0, 0, 0, 1};
}

GltfMatrix GltfTranslate(double x, double y, double z) {
    // In column-major order the last column, elements 12 to 14, holds the translation.
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

namespace {

// The glTF document; its one buffer is filled into buffer, and named in the
// document by a data URI when embedded (else it is a binary glTF's own).
std::string GltfJson(const std::vector<TestMesh>& meshes, const std::vector<GltfMatrix>& matrices,
                     const std::optional<GltfCamera>& camera, bool embedded, std::string& buffer) {
    std::ostringstream views;
    std::ostringstream accessors;
    std::ostringstream meshText;
    int view = 0;
    // Returns the new view's number. Every view is followed by exactly one accessor, so the two
    // lists stay in step and the same number names both; adding a view without an accessor would
    // break the references.
    const auto addView = [&](size_t offset, size_t length, bool indices) {
        views << (view ? "," : "") << "{\"buffer\":0,\"byteOffset\":" << offset
              << ",\"byteLength\":" << length << ",\"target\":" << (indices ? 34963 : 34962) << "}";
        return view++;
    };
    for (size_t m = 0; m < meshes.size(); ++m) {
        const TestMesh& mesh = meshes[m];
        std::string attributes;
        const auto addFloats = [&](const char* attribute, const auto& values, int components) {
            const size_t offset = buffer.size();
            // The bounds start beyond any expected coordinate so that the first value replaces
            // them, which takes at least one position per mesh. glTF requires min and max for
            // POSITION.
            double low[3] = {1e300, 1e300, 1e300};
            double high[3] = {-1e300, -1e300, -1e300};
            for (const auto& value : values) {
                for (int i = 0; i < components; ++i) {
                    Append(buffer, static_cast<float>(value[i]));
                    low[i] = std::min(low[i], value[i]);
                    high[i] = std::max(high[i], value[i]);
                }
            }
            // The length is what the loop above added to the buffer, so this call has to come
            // after it.
            const int v = addView(offset, buffer.size() - offset, false);
            accessors << (v ? "," : "") << "{\"bufferView\":" << v
                      << ",\"componentType\":5126,\"count\":" << values.size() << ",\"type\":\""
                      << (components == 3 ? "VEC3" : "VEC2") << "\"";
            if (components == 3) {
                accessors << ",\"min\":[" << low[0] << "," << low[1] << "," << low[2]
                          << "],\"max\":[" << high[0] << "," << high[1] << "," << high[2] << "]";
            }
            accessors << "}";
            attributes += std::string(attributes.empty() ? "" : ",") + "\"" + attribute +
                          "\":" + std::to_string(v);
        };
        addFloats("POSITION", mesh.positions, 3);
        if (!mesh.normals.empty()) {
            addFloats("NORMAL", mesh.normals, 3);
        }
        if (!mesh.uvs.empty()) {
            // glTF's V runs down the image: t = 1 - v.
            std::vector<std::array<double, 2>> flipped;
            for (const auto& uv : mesh.uvs) {
                flipped.push_back({uv[0], 1.0 - uv[1]});
            }
            addFloats("TEXCOORD_0", flipped, 2);
        }
        // Floats and indices are four bytes each, so every offset is a multiple of four, as glTF
        // requires of this data.
        const size_t offset = buffer.size();
        for (const auto& t : mesh.triangles) {
            for (unsigned i : t) {
                Append(buffer, static_cast<uint32_t>(i));
            }
        }
        const int v = addView(offset, buffer.size() - offset, true);
        accessors << ",{\"bufferView\":" << v
                  << ",\"componentType\":5125,\"count\":" << mesh.triangles.size() * 3
                  << ",\"type\":\"SCALAR\"}";
        // Names are written into the JSON unescaped, so they must not contain quotes, backslashes
        // or control characters.
        meshText << (m ? "," : "") << "{\"name\":\"" << mesh.name
                 << "\",\"primitives\":[{\"attributes\":{" << attributes << "},\"indices\":" << v
                 << "}]}";
    }
    std::ostringstream nodes;
    std::string children;
    for (size_t m = 0; m < meshes.size(); ++m) {
        const GltfMatrix matrix = m < matrices.size() ? matrices[m] : GltfIdentity();
        nodes << (m ? "," : "") << "{\"name\":\"" << meshes[m].name << "_node\",\"mesh\":" << m
              << ",\"matrix\":" << Matrix(matrix) << "}";
        children += (m ? "," : "") + std::to_string(m);
    }
    std::string cameras;
    // The camera's node comes after the mesh nodes, so its index is the mesh count: with two
    // meshes it is node 2 and the scene lists 0,1,2. The leading commas assume at least one mesh.
    if (camera) {
        nodes << ",{\"name\":\"view\",\"camera\":0,\"matrix\":" << Matrix(camera->matrix) << "}";
        children += "," + std::to_string(meshes.size());
        std::ostringstream text;
        text.precision(17);
        text << ",\"cameras\":[{\"type\":\"perspective\",\"perspective\":{\"yfov\":"
             << camera->yfovRadians << ",\"aspectRatio\":" << camera->aspect
             << ",\"znear\":0.01,\"zfar\":1000}}]";
        cameras = text.str();
    }
    std::ostringstream out;
    out << "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[" << children
        << "]}],\"nodes\":[" << nodes.str() << "],\"meshes\":[" << meshText.str()
        << "],\"accessors\":[" << accessors.str() << "],\"bufferViews\":[" << views.str()
        << "],\"buffers\":[{\"byteLength\":" << buffer.size();
    if (embedded) {
        out << ",\"uri\":\"data:application/octet-stream;base64," << Base64(buffer) << "\"";
    }
    out << "}]" << cameras << "}\n";
    return out.str();
}

// Writes the low byte first by shifting, whatever the host's order: 0x01020304 becomes 04 03 02
// 01.
void AppendWord(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

}  // namespace

void WriteGltf(const std::string& path, const std::vector<TestMesh>& meshes,
               const std::vector<GltfMatrix>& matrices, const std::optional<GltfCamera>& camera) {
    std::string buffer;
    std::ofstream(path) << GltfJson(meshes, matrices, camera, true, buffer);
}

void WriteGlb(const std::string& path, const std::vector<TestMesh>& meshes,
              const std::vector<GltfMatrix>& matrices, const std::optional<GltfCamera>& camera) {
    std::string buffer;
    std::string json = GltfJson(meshes, matrices, camera, false, buffer);
    // Chunks are padded to four bytes: the JSON with blanks, the data with zeros.
    json.append((4 - json.size() % 4) % 4, ' ');
    buffer.append((4 - buffer.size() % 4) % 4, '\0');
    std::string glb = "glTF";
    AppendWord(glb, 2);
    // The total covers the 12-byte file header and an 8-byte header for each chunk: 600 bytes of
    // JSON and 120 of data make 748.
    AppendWord(glb, static_cast<uint32_t>(12 + 8 + json.size() + 8 + buffer.size()));
    AppendWord(glb, static_cast<uint32_t>(json.size()));
    glb += "JSON" + json;
    AppendWord(glb, static_cast<uint32_t>(buffer.size()));
    // The explicit length keeps the tag's closing zero byte, which a plain C string would drop,
    // leaving the tag a byte short.
    glb += std::string("BIN\0", 4) + buffer;
    std::ofstream(path, std::ios::binary) << glb;
}

}  // namespace host_test
