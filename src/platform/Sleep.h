#pragma once

namespace platform {

// Blocks the calling thread for the given number of milliseconds.
void SleepMilliseconds(unsigned milliseconds);

}  // namespace platform
