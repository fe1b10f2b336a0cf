#pragma once

// Serialises, across test processes, the tests that serve cards to pcscd's
// vpcd readers ("Virtual PCD 00 00" / "00 01" on ports 35963 / 35964): they
// share those two readers, so only one such test may run at a time. Hold
// one for the whole test; it waits (bounded) for a test of another program
// to finish.
class VpcdLock {
public:
    VpcdLock();
    ~VpcdLock();
    VpcdLock(const VpcdLock&) = delete;
    VpcdLock& operator=(const VpcdLock&) = delete;

    // False when the lock could not be had within a few minutes.
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
