#pragma once

#include <array>
#include <cstdint>
#include <shared_mutex>
#include <string>
#include <vector>

#include "engine/kve_interface.h"
#include "engine_messages.h"

// One loaded texture as the Python module holds it: a texture instance of
// the engine interface, with a worker slot per hardware thread. Operations
// that change the texture (load, tweaks) take the lock exclusively;
// evaluations and renders share it.
namespace pyquintrel {

// A trigger that differs from a new one.
struct TriggerInfo {
    int32_t index = 0;
    uint32_t startFrame = 1;
    uint32_t endFrame = 1;
    float startValue = 0.0f;
    float endValue = 1.0f;
};

class TextureCore {
  public:
    // Throws std::runtime_error when the engine cannot make an instance.
    TextureCore();
    ~TextureCore();
    TextureCore(const TextureCore&) = delete;
    TextureCore& operator=(const TextureCore&) = delete;

    // Reads the file; messages gets what the reader and the engine said.
    // On failure the texture holds what it held before.
    bool Load(const std::string& path, std::vector<EngineMessage>* messages);

    std::string Name() const;
    std::string Description() const;
    int32_t Kind() const;
    float FirstFrame() const;
    float LastFrame() const;
    std::vector<TriggerInfo> Triggers() const;

    std::vector<std::string> TweakNames() const;
    // KVE_TWEAK_NONE for an unknown name.
    int32_t TweakType(const std::string& name) const;
    float TweakFloat(const std::string& name) const;
    int32_t TweakInteger(const std::string& name) const;
    std::array<float, 3> TweakColor(const std::string& name) const;
    // The tweak's 32 bits (an f32 or i32 pattern, a boolean in the low byte).
    void SetTweakWord(const std::string& name, uint32_t word);
    void SetTweakColor(const std::string& name, const std::array<float, 3>& rgb);

    KVE_Instance* Instance() const { return instance_; }
    // Evaluating threads the instance has a slot for without waiting.
    int32_t Workers() const { return workers_; }
    std::shared_mutex& Lock() const { return lock_; }

  private:
    KVE_Instance* instance_ = nullptr;
    int32_t workers_ = 1;
    mutable std::shared_mutex lock_;
};

}  // namespace pyquintrel
