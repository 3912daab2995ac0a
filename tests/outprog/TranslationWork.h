#pragma once
// The work of translating a source in this process, for the tests that bound
// it: the walks the model counts, and, under the sanitizers, the bytes of
// memory asked for.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>

#include "CodegenTestSupport.h"
#include "ModelBuilder.h"
#include "basic/TargetLanguage.h"
#include "model/ModelContext.h"
#include "model/ScopeObjects.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator calls hooks on every allocation; its header is
// clang's, the function is in every AddressSanitizer runtime.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc)(const volatile void*, std::size_t),
                                                         void (*free)(const volatile void*));
#endif

namespace translation_work {

#if defined(__SANITIZE_ADDRESS__)
inline std::atomic<bool> counting{false};
inline std::atomic<std::size_t> allocated{0};

inline void CountAllocation(const volatile void*, std::size_t size) {
    if (counting)
        allocated += size;
}
inline void IgnoreRelease(const volatile void*) {}
#endif

struct Work {
    std::size_t operandWalks = 0;
    std::size_t formulaVisits = 0;
    std::size_t climbSteps = 0;
    // 0 where the allocations are not counted.
    std::size_t allocatedBytes = 0;
    std::string text;
};

// Translates the source in this process and answers the work it took.
inline Work Translate(const std::string& source, TargetLanguage target, const std::string& name) {
#if defined(__SANITIZE_ADDRESS__)
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreRelease) != 0;
    allocated = 0;
    counting = hooked;
#endif
    Work work;
    {
        ModelBuilder builder(source, Phase::kBuild, target, name);
        EXPECT_TRUE(builder.ok()) << builder.Messages();
        // A source that fails leaves the work empty, and the counting ends
        // all the same.
        if (builder.ok()) {
            EXPECT_TRUE(builder.GetPipeline().GetModel()->Generate()) << builder.Messages();
            work.text = GeneratedText(*builder.GetPipeline().GetGenerator());
            work.operandWalks = builder.Program()->Model().OperandWalks();
            work.formulaVisits = builder.Program()->Model().FormulaVisits();
            work.climbSteps = builder.Program()->Model().ClimbSteps();
        }
    }
#if defined(__SANITIZE_ADDRESS__)
    counting = false;
    work.allocatedBytes = allocated;
#endif
    return work;
}

}  // namespace translation_work
