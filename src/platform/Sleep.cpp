/*
 * Blocks the calling thread with std::this_thread::sleep_for.
 */
#include "Sleep.h"

#include <chrono>
#include <thread>

namespace platform {

void SleepMilliseconds(unsigned milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace platform
