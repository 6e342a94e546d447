/*
 * Answers the renderer functions that a shader library calls and keeps a record of those calls for
 * the tests. The exported C functions at the end are thin: mi_query answers from the state it is
 * given, and the others pass through the one TestRenderer, the transforms and message functions by
 * way of small helpers. Tests feed in texts and connection values beforehand and read back copies
 * of the records afterwards. One mutex guards all the shared records, since the functions may be
 * called from several threads. Reset starts a test: it empties the records and hands over the
 * module handle through which the functions are found.
 */
#include "tests/frontend/test_renderer.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace test_renderer {

std::ostream& operator<<(std::ostream& out, const Line& line) {
    return out << (line.channel == Channel::kInfo ? "info: " : "warning: ") << '"' << line.text
               << '"';
}

// The offset equals the size of the parameter block because Block places the connection bytes
// directly behind it. The state points into this same object, so a copy would still refer to the
// original's function.
ShaderCall::ShaderCall() {
    function_.parameterConnectionOffset = static_cast<miInteger>(sizeof(ParameterBlock));
    state_.shader = &function_;
}

// Only the pointer is stored, so the value must outlive every evaluation of the parameter.
void ShaderCall::Connect(const void* parameter, const void* value) {
    ConnectWithoutValue(parameter);
    TestRenderer::Get().SetPhenValue(parameter, value);
}

void ShaderCall::ConnectWithoutValue(const void* parameter) {
    const int32_t connected = 1;
    // A parameter's word lies as far into the connection bytes as the parameter lies into its
    // block: one at byte 8 has its word at sizeof(ParameterBlock) + 8. The address must therefore
    // come from this call's own parameters().
    std::memcpy(const_cast<char*>(static_cast<const char*>(parameter)) + sizeof(ParameterBlock),
                &connected, sizeof connected);
}

TestRenderer& TestRenderer::Get() {
    static TestRenderer renderer;
    return renderer;
}

void TestRenderer::Reset() {
    {
        std::lock_guard lock(mutex_);
        lines_.clear();
        transforms_.clear();
        badFormats_.clear();
        // The block map is left alone here, so a block allocated before the reset can still be
        // found and freed by Release.
        allocations_.clear();
        texts_.clear();
        accesses_.clear();
        unpins_.clear();
        phenValues_.clear();
        phenEvaluations_ = 0;
    }
    // A null name gives the handle of the running program, where symbol lookup finds the exports
    // below. The lock is dropped first because the mutex is not recursive: a renderer function
    // called from here would deadlock on it.
    miSetModuleHandle(dlopen(nullptr, RTLD_NOW));
}

void TestRenderer::ClearLines() {
    std::lock_guard lock(mutex_);
    lines_.clear();
    transforms_.clear();
    badFormats_.clear();
}

miTag TestRenderer::AddText(const std::string& text) {
    std::lock_guard lock(mutex_);
    // The first text after a Reset gets tag 100, the next 101. Texts are not removed singly, so a
    // tag stays unique until the next Reset, and none is 0.
    const auto tag = static_cast<miTag>(texts_.size() + 100);
    texts_[tag] = text;
    return tag;
}

std::vector<Line> TestRenderer::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> TestRenderer::Transforms() const {
    std::lock_guard lock(mutex_);
    return transforms_;
}

std::vector<Allocation> TestRenderer::Allocations() const {
    std::lock_guard lock(mutex_);
    return allocations_;
}

int32_t TestRenderer::Accesses(miTag tag) const {
    std::lock_guard lock(mutex_);
    const auto found = accesses_.find(tag);
    // An unseen tag counts as 0 without an entry being added, which operator[] would do.
    return found != accesses_.end() ? found->second : 0;
}

int32_t TestRenderer::Unpins(miTag tag) const {
    std::lock_guard lock(mutex_);
    const auto found = unpins_.find(tag);
    return found != unpins_.end() ? found->second : 0;
}

int32_t TestRenderer::PhenEvaluations() const {
    std::lock_guard lock(mutex_);
    return phenEvaluations_;
}

std::vector<std::string> TestRenderer::BadFormats() const {
    std::lock_guard lock(mutex_);
    return badFormats_;
}

void TestRenderer::Record(Channel channel, const char* format, const char* text) {
    std::lock_guard lock(mutex_);
    if (std::strcmp(format, "%s") != 0) {
        // A line with another format goes into this list only, so it never shows up among Lines().
        badFormats_.emplace_back(format);
        return;
    }
    lines_.push_back({channel, text});
}

void TestRenderer::RecordTransform(const char* name) {
    std::lock_guard lock(mutex_);
    transforms_.emplace_back(name);
}

void* TestRenderer::Allocate(const char* file, int32_t size) {
    void* block = std::calloc(1, static_cast<size_t>(size));
    std::lock_guard lock(mutex_);
    // The size before the push is the index of the record added next, so the first block maps to
    // record 0.
    blocks_[block] = allocations_.size();
    allocations_.push_back({file, size, false});
    return block;
}

void TestRenderer::Release(void* block) {
    {
        std::lock_guard lock(mutex_);
        const auto found = blocks_.find(block);
        if (found == blocks_.end()) {
            return;  // not ours: a fault the tests see as a missing release
        }
        if (found->second < allocations_.size()) {
            allocations_[found->second].released = true;
        }
        // The entry goes before the memory is freed, because a concurrent Allocate may get the
        // same address at once and enter it anew. A second release of the same block finds no
        // entry and returns above.
        blocks_.erase(found);
    }
    std::free(block);
}

const char* TestRenderer::Access(miTag tag) {
    std::lock_guard lock(mutex_);
    // The access is counted even when the tag has no text and the answer is null.
    ++accesses_[tag];
    const auto found = texts_.find(tag);
    // The pointer leads into the stored string. Adding further texts does not move map entries, so
    // it stays valid until Reset.
    return found != texts_.end() ? found->second.c_str() : nullptr;
}

void TestRenderer::Unpin(miTag tag) {
    std::lock_guard lock(mutex_);
    ++unpins_[tag];
}

void TestRenderer::SetPhenValue(const void* parameter, const void* value) {
    std::lock_guard lock(mutex_);
    phenValues_[parameter] = value;
}

const void* TestRenderer::PhenValue(const void* parameter) {
    std::lock_guard lock(mutex_);
    // Evaluations of parameters without a value count too, so a test can tell a null answer from
    // no call at all.
    ++phenEvaluations_;
    const auto found = phenValues_.find(parameter);
    return found != phenValues_.end() ? found->second : nullptr;
}

namespace {

miBoolean Scale(const char* name, float factor, miVector* out, const miVector* in) {
    // The name is recorded beside the scaling, so a test can check both which transform was asked
    // for and its result: a point with x = 1 sent to world space comes back with x = 3.
    TestRenderer::Get().RecordTransform(name);
    *out = {in->x * factor, in->y * factor, in->z * factor};
    return 1;
}

void RecordLine(Channel channel, const char* format, va_list arguments) {
    // The front end promises "%s" and one text; anything else is recorded as a fault.
    const char* text = std::strcmp(format, "%s") == 0 ? va_arg(arguments, const char*) : "";
    TestRenderer::Get().Record(channel, format, text);
}

}  // namespace

}  // namespace test_renderer

using test_renderer::TestRenderer;

// The renderer functions, exported from the test executable.
extern "C" {

QUINTREL_EXPORT miBoolean mi_query(miInteger query, miState* state, miTag /*tag*/, void* result) {
    // Only the user pointer query is answered. The result receives the address of the slot, not
    // its content, so the caller can store its own pointer there, which ShaderCall::user() then
    // reads.
    if (query != miQ_USER_POINTER || state == nullptr || state->shader == nullptr) {
        return 0;
    }
    *static_cast<void***>(result) = &state->shader->user;
    return 1;
}

QUINTREL_EXPORT void* mi_mem_int_allocate(const char* file, miInteger /*line*/, miInteger size) {
    return TestRenderer::Get().Allocate(file, size);
}

QUINTREL_EXPORT void mi_mem_int_release(const char* /*file*/, miInteger /*line*/, void* block) {
    TestRenderer::Get().Release(block);
}

QUINTREL_EXPORT void* mi_phen_eval(miState* /*state*/, void* parameter) {
    // The records hold const pointers while the renderer interface returns plain ones, hence the
    // cast.
    return const_cast<void*>(TestRenderer::Get().PhenValue(parameter));
}

QUINTREL_EXPORT void* mi_db_access(miTag tag) {
    return const_cast<char*>(TestRenderer::Get().Access(tag));
}

QUINTREL_EXPORT void mi_db_unpin(miTag tag) {
    TestRenderer::Get().Unpin(tag);
}

QUINTREL_EXPORT miBoolean mi_point_to_world(miState*, miVector* out, const miVector* in) {
    return test_renderer::Scale("mi_point_to_world", test_renderer::kPointToWorld, out, in);
}

QUINTREL_EXPORT miBoolean mi_point_to_camera(miState*, miVector* out, const miVector* in) {
    return test_renderer::Scale("mi_point_to_camera", test_renderer::kPointToCamera, out, in);
}

QUINTREL_EXPORT miBoolean mi_point_to_object(miState*, miVector* out, const miVector* in) {
    return test_renderer::Scale("mi_point_to_object", test_renderer::kPointToObject, out, in);
}

QUINTREL_EXPORT miBoolean mi_point_to_raster(miState*, miVector* out, const miVector* in) {
    return test_renderer::Scale("mi_point_to_raster", test_renderer::kPointToRaster, out, in);
}

QUINTREL_EXPORT miBoolean mi_vector_to_world(miState*, miVector* out, const miVector* in) {
    return test_renderer::Scale("mi_vector_to_world", test_renderer::kVectorToWorld, out, in);
}

QUINTREL_EXPORT miBoolean mi_vector_to_camera(miState*, miVector* out, const miVector* in) {
    return test_renderer::Scale("mi_vector_to_camera", test_renderer::kVectorToCamera, out, in);
}

QUINTREL_EXPORT miBoolean mi_vector_to_object(miState*, miVector* out, const miVector* in) {
    return test_renderer::Scale("mi_vector_to_object", test_renderer::kVectorToObject, out, in);
}

QUINTREL_EXPORT void mi_info(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // Variable arguments can be handed on only as a va_list, and va_end must follow in the
    // function that called va_start.
    test_renderer::RecordLine(test_renderer::Channel::kInfo, format, arguments);
    va_end(arguments);
}

QUINTREL_EXPORT void mi_warning(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    test_renderer::RecordLine(test_renderer::Channel::kWarning, format, arguments);
    va_end(arguments);
}

}  // extern "C"
