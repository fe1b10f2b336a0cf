#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "reader/Reader.h"

// A reader for tests that must pin the bytes on the wire: it records every
// APDU handed to it and answers each with the next scripted status word and
// response (0x9000 and no data once the script is used up).
class ScriptedReader final : public Reader {
public:
    struct Answer {
        int status;
        std::vector<std::uint8_t> data;
    };

    std::deque<Answer> script;
    std::vector<std::vector<std::uint8_t>> sent;

    int Open(const char*, int, char) override { return 1; }
    int Close(int) override { return 0; }
    int ResetCard(int, std::uint8_t* atrLength, std::uint8_t*) override;
    int CardPresent(int) override { return kStatusOk; }
    int SelectSlot(int, std::uint8_t) override { return 0; }

protected:
    int ExchangeApdu(int handle, const char* apduText, const std::uint8_t* apdu,
                     std::uint8_t length, std::uint8_t* responseLength,
                     std::uint8_t* response) override;
};
