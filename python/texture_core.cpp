/*
 * Owns one engine instance and guards it with a reader-writer lock. Load and the tweak setters
 * hold the lock exclusively, while the trigger and tweak queries share it with the evaluations and
 * renders that lock it from outside through Lock(). Tweaks are addressed by name: a call turns the
 * name into an access tag and uses the tag under the same lock, so no load can come between the
 * two steps.
 */
#include "texture_core.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "engine/kve_instance.h"

namespace pyquintrel {
namespace {

// As many workers as the machine has threads, the shader library's default.
int32_t HardwareWorkers() {
    const unsigned threads = std::thread::hardware_concurrency();
    // An unknown count of 0 becomes 2 workers, 8 stays 8 and 5000 is cut to 4095.
    return threads == 0 ? 2 : static_cast<int32_t>(std::min(threads, 4095u));
}

}  // namespace

TextureCore::TextureCore() : workers_(HardwareWorkers()) {
    // Takes the messages of the creation and drops them, so they do not reach a collector already
    // active on this thread.
    MessageCollector discarded;
    instance_ = KVE_CreateInstance(workers_, 2);
    if (instance_ == nullptr) {
        throw std::runtime_error("the texture engine cannot make a texture instance");
    }
}

TextureCore::~TextureCore() {
    // Takes no lock, so no evaluation or render may still be using Instance().
    KVE_DestroyInstance(instance_);
}

bool TextureCore::Load(const std::string& path, std::vector<EngineMessage>* messages) {
    std::unique_lock hold(lock_);
    // Made on the loading thread, since a collector sees its own thread's messages and no others.
    MessageCollector collector;
    const bool loaded = kve::Load(instance_, path.c_str()) != 0;
    if (loaded) {
        // The shader's set-up applies its scale (1, 1, 1) as this transform.
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // Applied after a successful load only, so a failed load does not touch the transform.
        kve::SetTransform(instance_, identity);
    }
    *messages = collector.Messages();
    return loaded;
}

std::string TextureCore::Name() const {
    return kve::GetName(instance_);
}

std::string TextureCore::Description() const {
    return kve::GetDescription(instance_);
}

int32_t TextureCore::Kind() const {
    return kve::GetTextureKind(instance_);
}

float TextureCore::FirstFrame() const {
    return kve::GetAnimStart(instance_);
}

float TextureCore::LastFrame() const {
    return kve::GetAnimEnd(instance_);
}

std::vector<TriggerInfo> TextureCore::Triggers() const {
    // The engine interface has no trigger query: the cache's master bank is
    // what every clone is made from, and it changes only with a load.
    std::shared_lock hold(lock_);
    std::vector<TriggerInfo> triggers;
    const QM_TriggerBank& bank = instance_->cache.MasterTriggerBank();
    for (int32_t i = 0; i < QM_TriggerBank::kTriggerCount; ++i) {
        const QM_Trigger* trigger = bank.Trigger(i);
        // Default triggers are left out but the index is kept: if only triggers 0 and 3 were
        // changed, the result has two entries with index 0 and 3.
        if (trigger != nullptr && !(*trigger == QM_Trigger{})) {
            triggers.push_back({i, trigger->startFrame, trigger->endFrame, trigger->startValue,
                                trigger->endValue});
        }
    }
    return triggers;
}

std::vector<std::string> TextureCore::TweakNames() const {
    std::shared_lock hold(lock_);
    std::vector<std::string> names;
    // Bounded by the count, so that a cycle in the names cannot loop forever.
    const int32_t count = kve::Tweak_Num(instance_);
    // With a count of 3 and names that run a, b, a, b, the loop ends after a, b, a. The names are
    // copied to strings while the lock is held.
    for (const char* name = kve::Tweak_First(instance_);
         name != nullptr && static_cast<int32_t>(names.size()) < count;
         name = kve::Tweak_Next(instance_, name)) {
        names.emplace_back(name);
    }
    return names;
}

int32_t TextureCore::TweakType(const std::string& name) const {
    std::shared_lock hold(lock_);
    return kve::Tweak_Type(instance_, name.c_str());
}

float TextureCore::TweakFloat(const std::string& name) const {
    std::shared_lock hold(lock_);
    return kve::Tweak_Get_Float(instance_, kve::Tweak_AccessTag(instance_, name.c_str()));
}

int32_t TextureCore::TweakInteger(const std::string& name) const {
    std::shared_lock hold(lock_);
    return kve::Tweak_Get_Int(instance_, kve::Tweak_AccessTag(instance_, name.c_str()));
}

std::array<float, 3> TextureCore::TweakColor(const std::string& name) const {
    std::shared_lock hold(lock_);
    // Starts as zeros, the result if the engine writes nothing.
    std::array<float, 3> rgb{};
    kve::Tweak_Get_Color(instance_, kve::Tweak_AccessTag(instance_, name.c_str()), rgb.data());
    return rgb;
}

void TextureCore::SetTweakWord(const std::string& name, uint32_t word) {
    // Exclusive, because evaluations read the tweaks under the shared lock. A caller that already
    // holds Lock() would deadlock here.
    std::unique_lock hold(lock_);
    kve::Tweak_Set(instance_, kve::Tweak_AccessTag(instance_, name.c_str()), word);
}

void TextureCore::SetTweakColor(const std::string& name, const std::array<float, 3>& rgb) {
    std::unique_lock hold(lock_);
    kve::Tweak_Set_Color(instance_, kve::Tweak_AccessTag(instance_, name.c_str()), rgb.data());
}

}  // namespace pyquintrel
