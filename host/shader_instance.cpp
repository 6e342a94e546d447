/*
 * Keeps a shader's parameter block together with the connection words that tie parameters to
 * host-side ramps. Connect stores a ramp and writes its one-based number into the word for that
 * offset; ConnectionAt goes back from a parameter address to the ramp, whose Evaluate then yields
 * the value. The miFunction and miState parts sit first in their host records so that a pointer to
 * either also locates the record.
 */
#include "host/shader_instance.h"

#include <algorithm>
#include <cstring>

namespace host {

static_assert(offsetof(HostFunction, function) == 0, "the library sees only the miFunction");
static_assert(offsetof(HostState, state) == 0, "the library sees only the miState");

void RampShader::Evaluate(double rasterX, int width, void* out) const {
    // Raster 50 of width 200 gives u = 0.25; a width of zero or less gives the left end.
    const double u = width > 0 ? std::clamp(rasterX / width, 0.0, 1.0) : 0.0;
    float value[4];
    for (int i = 0; i < 4; ++i) {
        value[i] = static_cast<float>(from[i] + (to[i] - from[i]) * u);
    }
    switch (type) {
        case ValueType::kScalar:
            std::memcpy(out, value, sizeof(float));
            break;
        case ValueType::kInteger: {
            // The cast drops the fraction, so a ramp at 2.9 yields 2.
            const miInteger whole = static_cast<miInteger>(value[0]);
            std::memcpy(out, &whole, sizeof whole);
            break;
        }
        case ValueType::kColor:
            std::memcpy(out, value, sizeof(miColor));
            break;
        case ValueType::kVector:
            std::memcpy(out, value, sizeof(miVector));
            break;
    }
}

// Valid only for a miState that is the first member of a HostState; any other would be read past
// its end.
HostState* ToHostState(miState* state) {
    return reinterpret_cast<HostState*>(state);
}

ShaderInstance::ShaderInstance() {
    // The distance in bytes from a parameter to its connection word, the same for every parameter
    // because both arrays share one layout.
    function_.function.parameterConnectionOffset =
        static_cast<miInteger>(offsetof(Storage, connection) - offsetof(Storage, block));
    function_.function.user = nullptr;
    function_.owner = this;
}

std::ptrdiff_t ShaderInstance::OffsetOf(const void* parameter) const {
    const auto begin = reinterpret_cast<uintptr_t>(&storage_.block);
    const auto address = reinterpret_cast<uintptr_t>(parameter);
    if (address < begin || address >= begin + sizeof(ParameterBlock)) {
        return -1;
    }
    return static_cast<std::ptrdiff_t>(address - begin);
}

size_t SizeOf(ValueType type) {
    switch (type) {
        case ValueType::kScalar:
            return sizeof(miScalar);
        case ValueType::kInteger:
            return sizeof(miInteger);
        case ValueType::kColor:
            return sizeof(miColor);
        case ValueType::kVector:
            break;
    }
    return sizeof(miVector);
}

// Words and ramps are copied together because the words are indices into the ramp list. The
// function record keeps pointing to this instance as its owner.
void ShaderInstance::CopyParameters(const ShaderInstance& other) {
    storage_ = other.storage_;
    shaders_ = other.shaders_;
}

// For the first ramp at offset 8, word 2 becomes 1. Adding a ramp may move the list, so pointers
// from ConnectionAt do not survive this call.
bool ShaderInstance::Connect(size_t offset, const RampShader& ramp) {
    if (offset % sizeof(uint32_t) != 0 || offset + SizeOf(ramp.type) > sizeof(ParameterBlock)) {
        return false;
    }
    shaders_.push_back(ramp);
    storage_.connection[offset / sizeof(uint32_t)] = static_cast<uint32_t>(shaders_.size());
    return true;
}

const RampShader* ShaderInstance::ConnectionAt(const void* parameter) const {
    const std::ptrdiff_t offset = OffsetOf(parameter);
    // The sign is tested first, as -1 marks an address outside the block.
    if (offset < 0 || offset % static_cast<std::ptrdiff_t>(sizeof(uint32_t)) != 0) {
        return nullptr;
    }
    const uint32_t word = storage_.connection[offset / sizeof(uint32_t)];
    // Zero means not connected; a word beyond the list names no ramp.
    if (word == 0 || word > shaders_.size()) {
        return nullptr;
    }
    return &shaders_[word - 1];
}

}  // namespace host
