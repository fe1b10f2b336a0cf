#include "frame/ExportGuard.h"

#include <mutex>

#include "platform/OperatorUi.h"

namespace {

std::mutex gLibraryLock;
// True while this thread is inside an export, callbacks included.
thread_local bool gInsideCall = false;

}  // namespace

ExportGuard::ExportGuard() noexcept
{
    if (gInsideCall)
        return;
    gLibraryLock.lock();
    gInsideCall = true;
    entered_ = true;
}

ExportGuard::~ExportGuard()
{
    if (!entered_)
        return;
    gInsideCall = false;
    gLibraryLock.unlock();
}

int ExportGuard::Refuse(const char* text) noexcept
{
    try {
        platform::OperatorUi::Show(text);
    } catch (...) {
        // Nothing more can be told; the result still says the call failed.
    }
    return 0;
}
