#pragma once

#include <utility>

// The door every export goes through. The library serves one call at a
// time: a host calling from several threads is served in turn, one whole
// call after the other. Nothing thrown inside a call reaches the host: the
// operator is shown one message and the call returns 0.
//
// A host's operator-UI callbacks run inside the call that shows them. A
// callback that calls the library again is refused with one message and 0:
// the call that showed the callback is half done, and a nested operation
// could pull the reader or the card from under it.
class ExportGuard {
public:
    static constexpr const char* kInternalErrorText = "内部错误，操作已停止！";
    static constexpr const char* kNestedCallText = "操作尚未结束，不能在其进行中调用读卡函数！";

    template <typename Call>
    static int Run(Call&& call) noexcept
    {
        ExportGuard guard;
        if (!guard.entered_)
            return Refuse(kNestedCallText);
        try {
            return std::forward<Call>(call)();
        } catch (...) {
            return Refuse(kInternalErrorText);
        }
    }

private:
    // Takes the library's lock, unless this thread already holds it.
    ExportGuard() noexcept;
    ~ExportGuard();
    ExportGuard(const ExportGuard&) = delete;
    ExportGuard& operator=(const ExportGuard&) = delete;

    // Shows `text`, still under the lock, and gives the result 0.
    static int Refuse(const char* text) noexcept;

    bool entered_ = false;
};
