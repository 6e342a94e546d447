/*
 * Reports a ray as blocked when the tracer finds a hit.
 */
#include "host/mesh_occluder.h"

namespace host {

bool MeshOccluder::Blocked(HostVec3 origin, HostVec3 direction) const {
    return tracer_.Intersect({origin, direction}).has_value();
}

}  // namespace host
