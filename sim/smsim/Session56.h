#pragma once

#include <string>

#include "KeySet.h"
#include "Session.h"

namespace smsim {

// A "五十六所" encryption machine: requests and answers are ASCII text. An
// answer starts with the reply code (the request's command code with its
// second digit raised by one) and "00"; an error answer is 10 characters:
// reply code, the two-digit error code, "ERROR" and the code's last digit.
class Session56 : public Session {
public:
    Session56(const keyset::KeySet& keys, const Faults& faults);
    std::optional<Bytes> Answer(const Bytes& request) override;

    // Error codes.
    static constexpr int kMalformed = 1;
    static constexpr int kUnknownCommand = 2;
    static constexpr int kWrongACard = 3;
    static constexpr int kUnknownKey = 4;
    static constexpr int kUnknownIk = 5;
    static constexpr int kWrongKey = 6;      // wrong link key, or not a load key
    static constexpr int kOutOfOrder = 7;    // a step without the one before it

    // The 5-digit location of a key index in the machine's key storage.
    static std::string Location(std::uint16_t index);

protected:
    const keyset::KeySet& keys_;
    Faults faults_;

private:
    std::string Key(const std::string& request);            // F6
    std::string LoadKeyFor(const std::string& request);     // 100
    std::string ProcessKey(const std::string& request);     // C20
    std::string ACard(const std::string& request);          // FC
    std::string LinkKey(const std::string& request);        // F0
    std::string SelectIk(const std::string& request);       // F2
    std::string HandOutIk(const std::string& request);      // F4
    std::string EndSession(const std::string& request);     // FE

    const keyset::MasterKey* AtLocation(const std::string& location) const;
    std::string Good(const std::string& request) const;
    std::string Error(const std::string& request, int code) const;
    // Hex of `payload` followed by the MAC over it under `key`.
    std::string Sealed(const Bytes& key, const Bytes& payload) const;

    Bytes pendingLoadKey_;       // after "100", for the following "C20"
    bool aCardAccepted_ = false;
    bool linkKeyAccepted_ = false;
    char selectedIk_ = '\0';
};

}  // namespace smsim
