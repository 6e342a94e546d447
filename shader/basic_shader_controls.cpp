// The shader's control description: the transform entry of the texture
// base, then the twenty-six shader controls of its schema.

#include <new>

#include "model/control_description.h"
#include "model/node_jobs.h"
#include "shader/basic_shader.h"

ControlDescription* Tc_BasicShader::DescribeControls(ControlDescription* description) {
    delete description;
    auto* made = new (std::nothrow) ControlDescription(
        kShaderSchema.name, static_cast<InterfaceServer*>(this), static_cast<HookupServer*>(this));
    if (made == nullptr) {
        return nullptr;
    }
    made = QMTexture::DescribeControls(made);
    if (made == nullptr) {
        return nullptr;
    }
    if (!DescribeSchemaControls(*this, made)) {
        delete made;
        return nullptr;
    }
    return made;
}
