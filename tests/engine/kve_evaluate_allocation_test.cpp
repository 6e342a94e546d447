// Once a slot has its clone, an evaluation allocates nothing: this
// executable counts every operator new made on the evaluating thread.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "engine/kve_interface.h"
#include "tests/support/replaced_new.h"

namespace {

// Both variables are per thread and the count moves only while g_counting is set, so allocations
// by other threads or by the test's own setup stay out of it.
thread_local bool g_counting = false;
thread_local long g_allocations = 0;

}  // namespace

namespace {

// malloc may answer null for zero bytes, which would look like a failed allocation, so one byte is
// asked for instead.
void* Allocate(std::size_t size) noexcept {
    if (g_counting) {
        ++g_allocations;
    }
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

QUINTREL_REPLACE_GLOBAL_NEW(Allocate, std::free)

namespace {

TEST(KveEvaluateAllocation, EvaluationAllocatesNothing) {
    KVE_Instance* instance = KVE_CreateInstance(2, 2);
    ASSERT_NE(instance, nullptr);
    const std::string file = std::string(QUINTREL_TEST_DATA_DIR) + "/engine/tweaked_shader.tdf";
    ASSERT_EQ(kve::Load(instance, file.c_str()), 1);
    const int32_t diffuse = kve::Tweak_AccessTag(instance, "Diffuse");
    const float value = 0.3f;
    const TweakOverride overrides[] = {{diffuse, &value}};
    EvalRequest request{};
    request.normal[1] = 1.0f;
    request.incident[2] = -1.0f;
    for (int32_t attribute = 0; attribute < 23; ++attribute) {
        SCOPED_TRACE(attribute);
        request.attribute = attribute;
        kve::Evaluate(instance, &request, overrides, 1);  // the slot is cloned here
        // Reset after the warm-up call, whose clone may allocate.
        g_allocations = 0;
        g_counting = true;
        for (int i = 0; i < 10; ++i) {
            // Moves x from 0 to 0.9, so the ten calls do not repeat one point.
            request.point[0] = 0.1f * static_cast<float>(i);
            kve::Evaluate(instance, &request, overrides, 1);
        }
        // Counting ends before EXPECT_EQ, since the test framework may allocate for itself.
        g_counting = false;
        EXPECT_EQ(g_allocations, 0);
    }
    KVE_DestroyInstance(instance);
}

}  // namespace
