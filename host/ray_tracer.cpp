/*
 * Copies the placed meshes into one Embree scene in world space and turns Embree's hits back into
 * instances, triangles and shading samples. Build must succeed first: until then Intersect finds
 * nothing, and so does Trace, which builds on it. Embree numbers geometries itself, so a table
 * filled during Build leads from its number to the instance. After Build the queries only read
 * this state.
 */
#include "host/ray_tracer.h"

#include <embree3/rtcore.h>

#include <limits>
#include <mutex>

namespace host {

// Owns the Embree handles, so leaving Build early releases whatever was created. The scene is
// released before its device, and both before the error members that the callback writes to.
struct RayTracer::Embree {
    RTCDevice device = nullptr;
    RTCScene scene = nullptr;
    std::vector<size_t> instanceOfGeometry;
    std::mutex errorMutex;
    std::string error;  // the first error Embree reported

    ~Embree() {
        if (scene != nullptr) {
            rtcReleaseScene(scene);
        }
        if (device != nullptr) {
            rtcReleaseDevice(device);
        }
    }
};

namespace {

// user is the Embree struct registered in Build. The lock allows reports from several threads at
// once, and only the first is kept, as later ones are often its consequences.
void RecordError(void* user, RTCError code, const char* text) {
    auto* embree = static_cast<RayTracer::Embree*>(user);
    std::lock_guard<std::mutex> lock(embree->errorMutex);
    if (embree->error.empty()) {
        embree->error = "Embree error " + std::to_string(static_cast<int>(code)) + ": " +
                        (text != nullptr ? text : "");
    }
}

}  // namespace

RayTracer::RayTracer(const MeshScene& scene, const Camera& camera, std::vector<size_t> shaderOfMesh)
    : scene_(scene), camera_(camera), shaderOfMesh_(std::move(shaderOfMesh)) {}

RayTracer::~RayTracer() = default;

bool RayTracer::Build(int threads, std::string* error) {
    auto embree = std::make_unique<Embree>();
    // Raised to at least 1 because Embree reads threads=0 as its own default, not as a limit.
    const std::string config = "threads=" + std::to_string(std::max(threads, 1));
    embree->device = rtcNewDevice(config.c_str());
    // Without a device no callback can be registered, so the code is asked for with a null device,
    // which is how Embree reports a failed creation.
    if (embree->device == nullptr) {
        *error = "cannot start Embree: error " +
                 std::to_string(static_cast<int>(rtcGetDeviceError(nullptr)));
        return false;
    }
    // The callback keeps the raw pointer. It stays valid when ownership moves to embree_ at the
    // end, because the struct itself does not move.
    rtcSetDeviceErrorFunction(embree->device, RecordError, embree.get());
    embree->scene = rtcNewScene(embree->device);
    // Robust: rays through shared edges never slip between two triangles.
    rtcSetSceneFlags(embree->scene, RTC_SCENE_FLAG_ROBUST);
    for (size_t i = 0; i < scene_.instances.size(); ++i) {
        const MeshInstance& instance = scene_.instances[i];
        const Mesh& mesh = scene_.meshes[instance.mesh];
        RTCGeometry geometry = rtcNewGeometry(embree->device, RTC_GEOMETRY_TYPE_TRIANGLE);
        // Embree allocates both buffers and frees them with the geometry, so they are filled in
        // place and not deleted here.
        auto* vertices = static_cast<float*>(
            rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                    3 * sizeof(float), mesh.positions.size()));
        auto* indices = static_cast<unsigned*>(
            rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                    3 * sizeof(unsigned), mesh.triangles.size()));
        // The loop stops here, and the error Embree has recorded makes Build fail below.
        if (vertices == nullptr || indices == nullptr) {
            rtcReleaseGeometry(geometry);
            break;
        }
        for (size_t v = 0; v < mesh.positions.size(); ++v) {
            // Vertices are stored in world space, so rays need no transform per instance. The
            // price is one copy of the mesh for each placement.
            const HostVec3 p = TransformPoint(instance.objectToWorld, mesh.positions[v]);
            vertices[3 * v] = static_cast<float>(p.x);
            vertices[3 * v + 1] = static_cast<float>(p.y);
            vertices[3 * v + 2] = static_cast<float>(p.z);
        }
        for (size_t t = 0; t < mesh.triangles.size(); ++t) {
            for (int c = 0; c < 3; ++c) {
                indices[3 * t + c] = mesh.triangles[t][c];
            }
        }
        rtcCommitGeometry(geometry);
        const unsigned id = rtcAttachGeometry(embree->scene, geometry);
        // The scene holds its own reference after attaching, so the local one can go.
        rtcReleaseGeometry(geometry);
        // The table is indexed by geometry number and grows to fit: number 2 with two entries
        // enlarges it to three.
        if (id >= embree->instanceOfGeometry.size()) {
            embree->instanceOfGeometry.resize(id + 1, 0);
        }
        embree->instanceOfGeometry[id] = i;
    }
    // Builds the structure from the committed geometries; rays may be traced only after this.
    rtcCommitScene(embree->scene);
    if (!embree->error.empty()) {
        *error = embree->error;
        return false;
    }
    embree_ = std::move(embree);
    return true;
}

std::optional<MeshHit> RayTracer::Intersect(const Ray& ray) const {
    if (!embree_) {
        return std::nullopt;
    }
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRayHit rayHit{};
    rayHit.ray.org_x = static_cast<float>(ray.origin.x);
    rayHit.ray.org_y = static_cast<float>(ray.origin.y);
    rayHit.ray.org_z = static_cast<float>(ray.origin.z);
    rayHit.ray.dir_x = static_cast<float>(ray.direction.x);
    rayHit.ray.dir_y = static_cast<float>(ray.direction.y);
    rayHit.ray.dir_z = static_cast<float>(ray.direction.z);
    rayHit.ray.tnear = 0.0f;
    rayHit.ray.tfar = std::numeric_limits<float>::infinity();
    rayHit.ray.mask = 0xFFFFFFFFu;
    // Must be set by hand: the zeroed struct would name geometry 0, and a miss would look like a
    // hit on it.
    rayHit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rayHit.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(embree_->scene, &context, &rayHit);
    if (rayHit.hit.geomID == RTC_INVALID_GEOMETRY_ID ||
        rayHit.hit.geomID >= embree_->instanceOfGeometry.size()) {
        return std::nullopt;
    }
    MeshHit hit;
    hit.instance = embree_->instanceOfGeometry[rayHit.hit.geomID];
    hit.triangle = rayHit.hit.primID;
    // u and v weigh the second and third corners, and the first gets the rest: 0.25 and 0.25 leave
    // 0.5.
    hit.b1 = rayHit.hit.u;
    hit.b2 = rayHit.hit.v;
    // Embree shortens tfar to the nearest hit, measured in lengths of the direction: with a
    // direction of length 2, a surface 10 units away gives 5.
    hit.distance = rayHit.ray.tfar;
    // Keeps an out-of-range triangle number from being used as an index later.
    if (hit.triangle >= scene_.meshes[scene_.instances[hit.instance].mesh].triangles.size()) {
        return std::nullopt;
    }
    return hit;
}

std::optional<ShadingHit> RayTracer::Trace(const Ray& ray) const {
    const std::optional<MeshHit> found = Intersect(ray);
    if (!found) {
        return std::nullopt;
    }
    const MeshInstance& instance = scene_.instances[found->instance];
    const MeshPoint point =
        EvaluateMeshPoint(scene_, found->instance, found->triangle, found->b1, found->b2, 0);
    ShadingHit hit;
    hit.sample.point = point.worldPoint;
    hit.sample.normal = point.worldNormal;
    hit.sample.tangent = point.worldTangent;
    hit.sample.handedness = point.handedness;
    // Points into the scene, so the sample is valid only while the scene lives and its instance
    // list is unchanged.
    hit.sample.worldToObject = &instance.worldToObject;
    hit.sample.hasUv = point.hasUv;
    hit.sample.uv[0] = point.uv[0];
    hit.sample.uv[1] = point.uv[1];
    hit.shader = instance.mesh < shaderOfMesh_.size() ? shaderOfMesh_[instance.mesh] : 0;
    return hit;
}

}  // namespace host
