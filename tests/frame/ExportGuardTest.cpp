// Nothing thrown inside a call reaches the host: it becomes one message and
// the result 0, whatever was thrown.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "RecordingFrontEnd.h"
#include "frame/ExportGuard.h"

namespace {

TEST(ExportGuard, AnythingThrownBecomesOneMessageAndZero)
{
    // The unary + turns each captureless lambda into a plain function pointer, so the list has one
    // element type. The three throw a std::exception with a message, bad_alloc, and a
    // non-exception int.
    const auto throwers = {
        +[]() -> int { throw std::runtime_error("card image unreadable"); },
        +[]() -> int { throw std::bad_alloc(); },
        +[]() -> int { throw 7; },
    };
    for (const auto thrower : throwers) {
        // A fresh recorder for each thrower, so each count covers exactly one throw.
        RecordingFrontEnd::Guard recorder;
        EXPECT_EQ(ExportGuard::Run(thrower), 0);
        ASSERT_EQ(recorder->messages.size(), 1u);
        EXPECT_EQ(recorder->messages[0].text, "内部错误，操作已停止！");
    }
}

TEST(ExportGuard, TheCallsResultPassesThroughAndTheLockIsFreeAfterAThrow)
{
    RecordingFrontEnd::Guard recorder;
    EXPECT_EQ(ExportGuard::Run([]() -> int { throw std::logic_error("x"); }), 0);
    // These calls still run and return their own result after a throw, so the guard was released.
    // Only the throwing call added a message.
    EXPECT_EQ(ExportGuard::Run([] { return 1; }), 1);
    EXPECT_EQ(ExportGuard::Run([] { return 0; }), 0);
    EXPECT_EQ(recorder->messages.size(), 1u);
}

}  // namespace
