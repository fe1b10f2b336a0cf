/*
 * Implements the application-block command and the guard that shuts out commands inside a blocked
 * directory tree. Block checks P1P2 and the 4-byte MAC length, finds the current DF and the
 * nearest STK, and uses up the session's last challenge. It then derives a working key from the
 * STK and that challenge and checks the command MAC. Only then does it mark the DF blocked and
 * flag the image as changed. AddTo registers Block under class 84 and installs Guard, which the
 * table consults before dispatching a command.
 */
#include "ApplicationBlock.h"

#include "KeyStore.h"
#include "SecureMessaging.h"

namespace sim {

namespace {

constexpr std::uint8_t kApplicationBlock = 0x1E;
constexpr std::uint8_t kSelect = 0xA4;
constexpr std::size_t kChallengeBytes = 8;

Response Block(CardSession& session, const CommandApdu& apdu)
{
    if (apdu.p1 != 0x00 || apdu.p2 != 0x01) {
        return Response::Status(sw::kWrongP1P2);
    }
    if (apdu.le || apdu.data.size() != SecureMessaging::kMacBytes) {
        return Response::Status(sw::kWrongLength);
    }
    CardFile* df = session.CurrentDf();
    CardKey* stk = KeyStore::Nearest(session, KeyType::Stk, [](const CardKey&) { return true; });
    if (!df || !stk) {
        return Response::Status(sw::kKeyNotFound);
    }
    const Bytes challenge = session.Challenge();
    if (challenge.size() != kChallengeBytes) {
        return Response::Status(sw::kConditionsNotSatisfied);
    }
    // The challenge is cleared before the MAC is checked, so a wrong MAC also spends it and each
    // challenge allows one attempt.
    session.SetChallenge({});
    const Bytes working = SecureMessaging::WorkingKey(stk->value, challenge);
    if (working.empty() || !SecureMessaging::CommandMacRight(working, apdu)) {
        return Response::Status(sw::kMacWrong);
    }
    df->blocked = true;
    session.MarkChanged();
    return Response::Ok();
}

}  // namespace

std::uint16_t ApplicationBlock::Guard(CardSession& session, const CommandApdu& apdu)
{
    if (apdu.cla == 0x00 && apdu.ins == kSelect) {
        return sw::kOk;
    }
    // Walks from the current DF up through its parents, so a block on any ancestor also applies.
    for (const CardFile* df = session.CurrentDf(); df; df = df->Parent()) {
        if (df->blocked) {
            return sw::kApplicationBlocked;
        }
    }
    return sw::kOk;
}

void ApplicationBlock::AddTo(CommandTable& table)
{
    table.Add(0x84, kApplicationBlock, Block);
    table.SetGuard(ApplicationBlock::Guard);
}

}  // namespace sim
