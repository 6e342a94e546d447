#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/camera.h"
#include "host/host_math.h"
#include "quintrel/mi_shader.h"

// One shader instance as the render host holds it: its parameter block, the
// connection word of every parameter, the user-pointer slot, and the small
// host-side shaders that parameters can be connected to.
namespace host {

// What a host-side shader computes a value of.
enum class ValueType { kScalar, kInteger, kColor, kVector };

// A ramp across the image: from at the left edge, to at the right edge,
// linear in the raster x of the sample (values outside the image are held
// at the ends). Set-up calls, which have no sample, see the left end.
struct RampShader {
    ValueType type = ValueType::kScalar;
    float from[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float to[4] = {1.0f, 1.0f, 1.0f, 1.0f};

    // Writes the value for raster x (of an image width wide) to out, which
    // must hold 16 bytes.
    void Evaluate(double rasterX, int width, void* out) const;
};

// Bytes a value of type takes in the parameter block.
size_t SizeOf(ValueType type);

class ShaderInstance;

// The renderer's record of the running shader function. The library sees
// the miFunction part; the host finds its instance through the rest.
struct HostFunction {
    miFunction function;  // must stay first
    ShaderInstance* owner;
};

// Per-sample shading state. The library sees the miState part; the host's
// renderer functions reach the spaces of the sample (the camera, the hit
// object's placement), its raster position and the cells that mi_phen_eval
// answers in through the rest. One per thread.
struct HostState {
    miState state;                        // must stay first
    const Camera* camera = nullptr;       // null: the transforms answer false
    const Mat4* worldToObject = nullptr;  // null: object space is world space
    double rasterX = 0.0;
    double rasterY = 0.0;
    int rasterWidth = 0;  // the width the host ramp spans
    // The hit's first UV set. miState has no texture-coordinate field, so
    // the library never sees it; it is kept for the host's own outputs.
    bool hasUv = false;
    double uv[2] = {0.0, 0.0};
    // One cell per parameter byte offset: mi_phen_eval writes a connected
    // parameter's value at that parameter's own offset.
    alignas(16) unsigned char results[sizeof(ParameterBlock)];
};

// Recovers the host state from the state the library was handed.
HostState* ToHostState(miState* state);

class ShaderInstance {
  public:
    ShaderInstance();
    ShaderInstance(const ShaderInstance&) = delete;
    ShaderInstance& operator=(const ShaderInstance&) = delete;

    ParameterBlock& Parameters() { return storage_.block; }
    miFunction* Function() { return &function_.function; }
    void* UserPointer() const { return function_.function.user; }

    // Takes other's parameter block, connections and host-side shaders, not
    // its user-pointer slot: a second instance of the same shader set-up.
    void CopyParameters(const ShaderInstance& other);

    // Connects the parameter at byte offset of the block to a ramp. False
    // when the value would not fit in the block or the offset is not 4-byte
    // aligned.
    bool Connect(size_t offset, const RampShader& ramp);
    // The shader connected to the parameter at address, or null when the
    // address is not a connected parameter of this block.
    const RampShader* ConnectionAt(const void* parameter) const;
    // Byte offset of a parameter address within the block, or -1.
    std::ptrdiff_t OffsetOf(const void* parameter) const;

  private:
    // The connection words lie directly after the block, so the word of a
    // parameter is at its address plus sizeof(ParameterBlock).
    struct Storage {
        ParameterBlock block;
        uint32_t connection[sizeof(ParameterBlock) / sizeof(uint32_t)];
    };
    Storage storage_{};
    HostFunction function_{};
    std::vector<RampShader> shaders_;  // connection word n is shaders_[n - 1]
};

}  // namespace host
