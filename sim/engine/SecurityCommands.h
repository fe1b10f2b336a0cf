#pragma once

#include <functional>

#include "CommandTable.h"

namespace sim {

// Security commands of the CPU cards and the PSAM: GET CHALLENGE (4 or 8
// random bytes, kept for the next authentication) and VERIFY (a PIN of the
// key files on the path from the current directory to the MF, with its
// error counter).
class SecurityCommands {
public:
    static void AddTo(CommandTable& table);

    // The first PIN `wanted` accepts in the key files on the way from the
    // current directory up to the MF.
    static CardKey* FindPin(CardSession& session,
                            const std::function<bool(const CardKey&)>& wanted);
    // VERIFY with the PIN `find` gives for P2: 6A86, 6700, 6A88 not found,
    // 6982 usage condition, 6983 blocked, 63Cx wrong; right: the counter
    // restored and the security state set to the PIN's next state.
    static Response VerifyPin(CardSession& session, const CommandApdu& apdu,
                              const std::function<CardKey*(std::uint8_t)>& find);
};

}  // namespace sim
