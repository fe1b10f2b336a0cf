/*
 * Runs the wrapped call on its own thread through std::async. The test can ask whether the call is
 * still running without waiting, or collect its result with a wait that has a bound.
 */
#include "PendingCall.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace std::chrono_literals;

PendingCall::PendingCall(std::function<int()> call)
    : result_(std::async(std::launch::async, std::move(call)))
{
}

PendingCall::~PendingCall()
{
    // After Result() has called get() the future is no longer valid, so a collected call is not
    // waited on twice. Otherwise the bounded wait also runs here, before the future goes away.
    if (result_.valid())
        Result();
}

bool PendingCall::Blocked() const { return result_.wait_for(0s) != std::future_status::ready; }

int PendingCall::Result()
{
    if (result_.wait_for(60s) != std::future_status::ready) {
        std::fprintf(stderr, "the library call did not return after its window was answered\n");
        std::fflush(stderr);
        // std::_Exit ends the process without running destructors. So nothing waits on the thread
        // that is still inside the call.
        std::_Exit(1);
    }
    return result_.get();
}
