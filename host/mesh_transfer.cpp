/*
 * Turns a scene or a one-line reason into a flat run of bytes on a descriptor, and turns such
 * bytes back into a scene. FdWriter gathers small pieces into large writes and remembers a failed
 * write; Cursor walks the received bytes and remembers a failed read, so several steps can share
 * one test. Values travel in the machine's own byte order and sizes, so both ends must agree on
 * them. The write and read functions mirror each other field by field, with no tags between, so a
 * change to one needs the same change in the other.
 */
#include "host/mesh_transfer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace host {
namespace {

// Opens both kinds of answer. ReadAnswer says "no answer" when it is absent, which covers a
// process that wrote nothing.
constexpr char kMagic[4] = {'Q', 'M', 'S', '1'};
constexpr uint8_t kSceneAnswer = 0;
constexpr uint8_t kErrorAnswer = 1;
// Names longer than Assimp's own strings are not ours.
constexpr uint32_t kMaxNameLength = 4096;
// ReadMesh sizes uvSets from the sent count before it reads a set. In a mesh without vertices a
// set takes no bytes, so the bytes left could not bound that count.
constexpr uint32_t kMaxUvSets = 8;

// Arrays of these are copied as raw bytes, so the doubles must lie together without padding.
static_assert(sizeof(HostVec3) == 3 * sizeof(double));
static_assert(std::is_trivially_copyable_v<HostVec3> && std::is_trivially_copyable_v<MeshUv>);

// Once a write fails, ok_ stays false and later data is dropped, so testing the result of Finish
// is enough. There is no flush on destruction: without Finish the buffered tail is never written.
class FdWriter {
  public:
    explicit FdWriter(int fd) : fd_(fd) {}

    // Fills the buffer to the brim before each flush. With 1048000 bytes held, room is 576, so a
    // piece of 1000 bytes goes in as 576, a flush, then 424.
    void Bytes(const void* data, size_t size) {
        const char* bytes = static_cast<const char*>(data);
        while (size > 0 && ok_) {
            const size_t room = kBufferSize - buffer_.size();
            const size_t part = size < room ? size : room;
            buffer_.append(bytes, part);
            bytes += part;
            size -= part;
            if (buffer_.size() == kBufferSize) {
                Flush();
            }
        }
    }
    // T comes from the argument, so callers cast sizes and ints to a fixed width, the same one the
    // reader names in Cursor::Value.
    template <typename T>
    void Value(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&value, sizeof value);
    }
    // Sends no count; the reader must have it from a value sent earlier.
    template <typename T>
    void Array(const std::vector<T>& values) {
        Bytes(values.data(), values.size() * sizeof(T));
    }
    // Cuts a long name to the limit, since Cursor::Name fails the whole answer on a longer one:
    // 5000 bytes go out as 4096.
    void Name(const std::string& name) {
        const uint32_t size = static_cast<uint32_t>(std::min<size_t>(name.size(), kMaxNameLength));
        Value(size);
        Bytes(name.data(), size);
    }
    bool Finish() {
        Flush();
        return ok_;
    }

  private:
    static constexpr size_t kBufferSize = 1 << 20;

    void Flush() {
        size_t done = 0;
        while (ok_ && done < buffer_.size()) {
            // A write may take only part of the data, so the next one goes on from done; one
            // interrupted by a signal is tried again.
            const ssize_t written = write(fd_, buffer_.data() + done, buffer_.size() - done);
            if (written > 0) {
                done += static_cast<size_t>(written);
            } else if (written < 0 && errno != EINTR) {
                ok_ = false;
            }
        }
        buffer_.clear();
    }

    int fd_;
    bool ok_ = true;
    std::string buffer_;
};

// Reads values off the answer; any read past its end fails the whole answer.
class Cursor {
  public:
    explicit Cursor(std::string_view bytes) : bytes_(bytes) {}

    bool Failed() const { return failed_; }
    bool AtEnd() const { return !failed_ && bytes_.empty(); }
    void Fail() { failed_ = true; }

    // Gives zeros after a failure, so a caller can read several fields first, but must test
    // Failed() before it relies on them.
    template <typename T>
    T Value() {
        static_assert(std::is_trivially_copyable_v<T>);
        T value{};
        if (Take(&value, sizeof value, 1)) {
            return value;
        }
        return T{};
    }
    // count values of T, when they fit in what is left.
    template <typename T>
    void Array(uint64_t count, std::vector<T>& out) {
        out.clear();
        // Dividing avoids the overflow that count * sizeof(T) could have, and the test comes
        // before the resize, so a false count allocates nothing. With 100 bytes left and 24-byte
        // elements, 4 fit and a count of 5 fails.
        if (failed_ || count > bytes_.size() / sizeof(T)) {
            failed_ = true;
            return;
        }
        out.resize(static_cast<size_t>(count));
        Take(out.data(), sizeof(T), static_cast<size_t>(count));
    }
    std::string Name() {
        const auto size = Value<uint32_t>();
        if (failed_ || size > kMaxNameLength || size > bytes_.size()) {
            failed_ = true;
            return {};
        }
        std::string name(bytes_.substr(0, size));
        bytes_.remove_prefix(size);
        return name;
    }

  private:
    bool Take(void* out, size_t size, size_t count) {
        if (failed_ || (size > 0 && count > bytes_.size() / size)) {
            failed_ = true;
            return false;
        }
        if (size * count > 0) {  // an empty vector's data may be null
            std::memcpy(out, bytes_.data(), size * count);
            bytes_.remove_prefix(size * count);
        }
        return true;
    }

    std::string_view bytes_;
    bool failed_ = false;
};

// One vertex count serves the positions, normals, tangents, bitangents and UV sets, so each array
// sent must hold exactly that many entries; otherwise the reader takes the following fields from
// the wrong place.
void WriteMesh(FdWriter& out, const Mesh& mesh) {
    out.Name(mesh.name);
    out.Value(static_cast<int32_t>(mesh.material));
    out.Value(static_cast<uint64_t>(mesh.positions.size()));
    out.Array(mesh.positions);
    out.Array(mesh.normals);
    const bool tangents = !mesh.tangents.empty();
    out.Value(static_cast<uint8_t>(tangents ? 1 : 0));
    if (tangents) {
        out.Array(mesh.tangents);
        out.Array(mesh.bitangents);
    }
    out.Value(static_cast<uint32_t>(mesh.uvSets.size()));
    for (const std::vector<MeshUv>& set : mesh.uvSets) {
        out.Array(set);
    }
    out.Value(static_cast<uint64_t>(mesh.triangles.size()));
    out.Array(mesh.triangles);
}

void WriteCamera(FdWriter& out, const FileCamera& camera) {
    out.Name(camera.name);
    out.Value(camera.from);
    out.Value(camera.to);
    out.Value(camera.up);
    out.Value(camera.horizontalFov);
    out.Value(camera.aspect);
    out.Value(camera.verticalFov);
}

// The mesh with its sizes checked: every array one entry per vertex, every
// corner a vertex of the mesh.
bool ReadMesh(Cursor& in, size_t materials, Mesh& mesh) {
    mesh.name = in.Name();
    const auto material = in.Value<int32_t>();
    const auto vertices = in.Value<uint64_t>();
    in.Array(vertices, mesh.positions);
    in.Array(vertices, mesh.normals);
    const auto tangents = in.Value<uint8_t>();
    if (tangents == 1) {
        in.Array(vertices, mesh.tangents);
        in.Array(vertices, mesh.bitangents);
    } else if (tangents != 0) {
        return false;
    }
    const auto sets = in.Value<uint32_t>();
    if (sets > kMaxUvSets) {
        return false;
    }
    mesh.uvSets.resize(sets);
    for (std::vector<MeshUv>& set : mesh.uvSets) {
        in.Array(vertices, set);
    }
    in.Array(in.Value<uint64_t>(), mesh.triangles);
    // Failed reads give zeros, so a mesh that is cut off can run through the steps above and is
    // caught here.
    if (in.Failed() || material < -1 ||
        (material >= 0 && static_cast<size_t>(material) >= materials)) {
        return false;
    }
    mesh.material = material;
    for (const std::array<uint32_t, 3>& triangle : mesh.triangles) {
        for (const uint32_t corner : triangle) {
            // With 4 vertices, corners 0 to 3 pass and 4 is refused, so a corner can index the
            // vertex arrays directly.
            if (corner >= vertices) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// The inverse placements and the bounds are not sent, as FinishMeshScene derives them on the other
// side. A scene with nothing in it takes 29 bytes: 4 of magic, 1 of kind and 24 for the four
// counts.
bool WriteSceneAnswer(int fd, const MeshScene& scene) {
    FdWriter out(fd);
    out.Bytes(kMagic, sizeof kMagic);
    out.Value(kSceneAnswer);
    out.Value(static_cast<uint32_t>(scene.materials.size()));
    for (const std::string& name : scene.materials) {
        out.Name(name);
    }
    out.Value(static_cast<uint64_t>(scene.meshes.size()));
    for (const Mesh& mesh : scene.meshes) {
        WriteMesh(out, mesh);
    }
    out.Value(static_cast<uint64_t>(scene.instances.size()));
    for (const MeshInstance& instance : scene.instances) {
        out.Value(static_cast<uint64_t>(instance.mesh));
        out.Value(instance.objectToWorld);
    }
    out.Value(static_cast<uint32_t>(scene.cameras.size()));
    for (const FileCamera& camera : scene.cameras) {
        WriteCamera(out, camera);
    }
    return out.Finish();
}

// The reason goes out as a name, so it is cut at kMaxNameLength.
bool WriteErrorAnswer(int fd, const std::string& reason) {
    FdWriter out(fd);
    out.Bytes(kMagic, sizeof kMagic);
    out.Value(kErrorAnswer);
    out.Name(reason);
    return out.Finish();
}

// The scene is usable only after kScene: a malformed answer can leave it partly filled, while
// kError leaves it untouched.
AnswerKind ReadAnswer(std::string_view bytes, MeshScene& scene, std::string* text) {
    const auto malformed = [text](const std::string& what) {
        *text = what;
        return AnswerKind::kMalformed;
    };
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        return malformed("no answer");
    }
    Cursor in(bytes.substr(sizeof kMagic));
    const auto kind = in.Value<uint8_t>();
    if (kind == kErrorAnswer) {
        *text = in.Name();
        // Also true when the reason itself could not be read, since AtEnd() is false after a
        // failure.
        if (!in.AtEnd()) {
            return malformed("a malformed answer");
        }
        return AnswerKind::kError;
    }
    if (kind != kSceneAnswer) {
        return malformed("a malformed answer");
    }
    scene = MeshScene{};
    const auto materials = in.Value<uint32_t>();
    // A name takes at least its length word.
    if (materials > bytes.size() / sizeof(uint32_t)) {
        return malformed("a malformed answer");
    }
    for (uint32_t i = 0; i < materials && !in.Failed(); ++i) {
        scene.materials.push_back(in.Name());
    }
    const auto meshes = in.Value<uint64_t>();
    // A loose bound, as a mesh takes more than one byte; the loop ends at the first mesh that does
    // not fit.
    if (meshes > bytes.size()) {
        return malformed("a malformed answer");
    }
    for (uint64_t i = 0; i < meshes; ++i) {
        Mesh mesh;
        if (!ReadMesh(in, scene.materials.size(), mesh)) {
            return malformed("a malformed answer");
        }
        scene.meshes.push_back(std::move(mesh));
    }
    const auto instances = in.Value<uint64_t>();
    if (instances > bytes.size() / sizeof(Mat4)) {
        return malformed("a malformed answer");
    }
    for (uint64_t i = 0; i < instances; ++i) {
        MeshInstance instance;
        const auto mesh = in.Value<uint64_t>();
        instance.objectToWorld = in.Value<Mat4>();
        // Meshes come before placements in the answer, so the index can be checked at once.
        if (in.Failed() || mesh >= scene.meshes.size()) {
            return malformed("a malformed answer");
        }
        instance.mesh = static_cast<size_t>(mesh);
        scene.instances.push_back(instance);
    }
    const auto cameras = in.Value<uint32_t>();
    // The count needs no bound of its own: the first camera past the end fails the cursor, which
    // ends the loop, and AtEnd() below then refuses the answer.
    for (uint32_t i = 0; i < cameras && !in.Failed(); ++i) {
        FileCamera camera;
        camera.name = in.Name();
        camera.from = in.Value<HostVec3>();
        camera.to = in.Value<HostVec3>();
        camera.up = in.Value<HostVec3>();
        camera.horizontalFov = in.Value<double>();
        camera.aspect = in.Value<double>();
        camera.verticalFov = in.Value<double>();
        const double values[12] = {camera.from.x,        camera.from.y, camera.from.z,
                                   camera.to.x,          camera.to.y,   camera.to.z,
                                   camera.up.x,          camera.up.y,   camera.up.z,
                                   camera.horizontalFov, camera.aspect, camera.verticalFov};
        // Any bit pattern can arrive as a double, so NaN and infinities are refused before a
        // camera is built from them.
        for (const double value : values) {
            if (!std::isfinite(value)) {
                return malformed("a malformed answer");
            }
        }
        scene.cameras.push_back(std::move(camera));
    }
    if (!in.AtEnd()) {
        return malformed("a malformed answer");
    }
    return AnswerKind::kScene;
}

}  // namespace host
