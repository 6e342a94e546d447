#pragma once

// An in-process stand-in for the renderer: the test executable exports the
// fifteen renderer functions itself and hands the front end dlopen(nullptr)
// as the module handle. It records every information and warning line, the
// allocations, the transforms asked for and the parameter connections.

#include <cstdint>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "quintrel/mi_shader.h"

namespace test_renderer {

enum class Channel { kInfo, kWarning };

struct Line {
    Channel channel;
    std::string text;
    bool operator==(const Line&) const = default;
};

inline Line I(std::string text) {
    return {Channel::kInfo, std::move(text)};
}
inline Line W(std::string text) {
    return {Channel::kWarning, std::move(text)};
}

std::ostream& operator<<(std::ostream& out, const Line& line);

// One shader instance as the renderer presents it: a state, the current
// shader function (with the user-pointer slot) and the parameter block,
// followed by its connection words.
class ShaderCall {
  public:
    ShaderCall();
    ShaderCall(const ShaderCall&) = delete;
    ShaderCall& operator=(const ShaderCall&) = delete;

    miState* state() { return &state_; }
    ParameterBlock* parameters() { return &block_.parameters; }
    void* user() const { return function_.user; }

    // Marks the parameter at this address of parameters() as connected;
    // mi_phen_eval then answers value for it.
    void Connect(const void* parameter, const void* value);
    // A connection word set without a value: mi_phen_eval answers null.
    void ConnectWithoutValue(const void* parameter);

  private:
    struct Block {
        ParameterBlock parameters;
        unsigned char connections[sizeof(ParameterBlock)];
    };
    miFunction function_{};
    miState state_{};
    Block block_{};
};

struct Allocation {
    std::string file;
    int32_t size;
    bool released;
};

class TestRenderer {
  public:
    static TestRenderer& Get();

    // Forgets everything recorded and hands the front end this executable.
    void Reset();
    // Forgets the lines, transforms and formats seen so far only.
    void ClearLines();

    miTag AddText(const std::string& text);

    std::vector<Line> Lines() const;
    std::vector<std::string> Transforms() const;
    std::vector<Allocation> Allocations() const;
    int32_t Accesses(miTag tag) const;
    int32_t Unpins(miTag tag) const;
    int32_t PhenEvaluations() const;
    // Formats other than "%s" that reached mi_info or mi_warning.
    std::vector<std::string> BadFormats() const;

    // Used by the exported functions.
    void Record(Channel channel, const char* format, const char* text);
    void RecordTransform(const char* name);
    void* Allocate(const char* file, int32_t size);
    void Release(void* block);
    const char* Access(miTag tag);
    void Unpin(miTag tag);
    void SetPhenValue(const void* parameter, const void* value);
    const void* PhenValue(const void* parameter);

  private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    std::vector<std::string> transforms_;
    std::vector<std::string> badFormats_;
    std::map<void*, size_t> blocks_;
    std::vector<Allocation> allocations_;
    std::map<miTag, std::string> texts_;
    std::map<miTag, int32_t> accesses_;
    std::map<miTag, int32_t> unpins_;
    std::map<const void*, const void*> phenValues_;
    int32_t phenEvaluations_ = 0;
};

// The factor each transform multiplies by, so a test can tell them apart.
inline constexpr float kPointToObject = 2.0f;
inline constexpr float kPointToWorld = 3.0f;
inline constexpr float kPointToCamera = 4.0f;
inline constexpr float kPointToRaster = 5.0f;
inline constexpr float kVectorToObject = 6.0f;
inline constexpr float kVectorToWorld = 7.0f;
inline constexpr float kVectorToCamera = 8.0f;

}  // namespace test_renderer
