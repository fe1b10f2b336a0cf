/*
 * Implements the scripted reader's two nontrivial calls. A reset always reports no card, and each
 * exchange records the APDU and replays the next scripted answer.
 */
#include "ScriptedReader.h"

#include <algorithm>

int ScriptedReader::ResetCard(int, std::uint8_t* atrLength, std::uint8_t*)
{
    *atrLength = 0;
    return kStatusNoCard;
}

int ScriptedReader::ExchangeApdu(int, const char*, const std::uint8_t* apdu, std::uint8_t length,
                                 std::uint8_t* responseLength, std::uint8_t* response)
{
    sent.emplace_back(apdu, apdu + length);
    Answer answer{kStatusOk, {}};
    if (!script.empty()) {
        answer = script.front();
        script.pop_front();
    }
    *responseLength = static_cast<std::uint8_t>(std::min<std::size_t>(answer.data.size(), 255));
    std::copy_n(answer.data.begin(), *responseLength, response);
    return answer.status;
}
