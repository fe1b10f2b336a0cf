#pragma once

#include <functional>
#include <future>

// A library call made on its own thread, as a host's call blocks while the
// operator answers a window; the test plays the operator meanwhile.
class PendingCall {
public:
    explicit PendingCall(std::function<int()> call);
    ~PendingCall();
    PendingCall(const PendingCall&) = delete;
    PendingCall& operator=(const PendingCall&) = delete;

    // True while the call has not returned.
    bool Blocked() const;
    // The call's result. A call that never returns ends the test program
    // with a failure after a bounded wait rather than hanging it.
    int Result();

private:
    std::future<int> result_;
};
