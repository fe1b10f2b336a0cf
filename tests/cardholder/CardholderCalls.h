/*
 * Wraps each exported cardholder and PSAM function in a typed member that looks the function up by
 * its export name on the host and calls it at once. Every call repeats the lookup, so whatever the
 * host returns for that name at that moment is what runs. The host is held by reference and must
 * outlive the wrapper. The template keyword is needed because Get is a member template of a
 * dependent type.
 */
#pragma once

#include <cstdint>

// The cardholder and PSAM exports, called on any test host that hands out
// the library's functions with Get<Fn>(name).
template <typename Host>
class CardholderCalls {
public:
    explicit CardholderCalls(const Host& host) : host_(host) {}

    int VeriPIN(const char* id, const char* pin) const
    {
        return host_.template Get<int (*)(const char*, const char*)>("VeriPIN")(id, pin);
    }
    int ChangePIN(const char* oldPin, const char* newPin) const
    {
        return host_.template Get<int (*)(const char*, const char*)>("ChangePIN")(oldPin, newPin);
    }
    int ReloadPIN(const char* pin, const char* divData) const
    {
        return host_.template Get<int (*)(const char*, const char*)>("ReloadPIN")(pin, divData);
    }
    // The tests pass 0 and 12345 here, and in both cases the APDUs sent to the card are the same:
    // the value does not appear in the command.
    int INUnblock(int value) const { return host_.template Get<int (*)(int)>("INUnblock")(value); }
    // out receives the bytes read; the tests size it at 256 or 300 bytes, and a null out is
    // refused with a return of 0.
    int ReadEF(int kind, const char* position, const char* length, std::uint8_t* out) const
    {
        return host_.template Get<int (*)(int, const char*, const char*, std::uint8_t*)>(
            "ReadEF")(kind, position, length, out);
    }
    int WriteEF(int kind, const char* position, const char* data) const
    {
        return host_.template Get<int (*)(int, const char*, const char*)>("WriteEF")(kind, position,
                                                                                     data);
    }
    int AppBlock(const char* path, const char* usage, const char* index, const char* d1,
                 const char* d2, const char* d3) const
    {
        return host_.template Get<int (*)(const char*, const char*, const char*, const char*,
                                          const char*, const char*)>("AppBlock")(path, usage,
                                                                                 index, d1, d2, d3);
    }
    int PsamExternalAuth(const char* keyId, const char* usage, const char* index, const char* d1,
                         const char* d2, const char* d3, const char* extra) const
    {
        return host_.template Get<int (*)(const char*, const char*, const char*, const char*,
                                          const char*, const char*, const char*)>(
            "PSAM_External_Auth")(keyId, usage, index, d1, d2, d3, extra);
    }
    int PsamReadFile(const char* path, int kind, const char* position, const char* length,
                     std::uint8_t* out) const
    {
        return host_.template Get<int (*)(const char*, int, const char*, const char*,
                                          std::uint8_t*)>("PSAM_ReadFile")(path, kind, position,
                                                                           length, out);
    }
    int SelectPath(const char* path) const
    {
        return host_.template Get<int (*)(const char*)>("SelectPath")(path);
    }

private:
    // Holding a reference means the wrapper sees the host's current state, such as cards added
    // after the wrapper was constructed.
    const Host& host_;
};
