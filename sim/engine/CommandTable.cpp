/*
 * Maps class and instruction pairs to handlers, and picks the status word when none matches, after
 * an optional guard has had the first say.
 */
#include "CommandTable.h"

namespace sim {

void CommandTable::Add(std::uint8_t cla, std::uint8_t ins, CommandHandler handler)
{
    classes_.insert(cla);
    handlers_[{cla, ins}] = std::move(handler);
}

Response CommandTable::Dispatch(CardSession& session, const CommandApdu& apdu) const
{
    if (guard_) {
        if (const std::uint16_t status = guard_(session, apdu); status != sw::kOk) {
            return Response::Status(status);
        }
    }
    if (auto found = handlers_.find({apdu.cla, apdu.ins}); found != handlers_.end()) {
        return found->second(session, apdu);
    }
    // A linear scan: if the instruction exists under another class, the class is at fault, so 6E00
    // is answered ahead of 6D00.
    for (const auto& [command, handler] : handlers_) {
        if (command.second == apdu.ins) {
            return Response::Status(sw::kClaNotSupported);
        }
    }
    return Response::Status(classes_.count(apdu.cla) ? sw::kInsNotSupported
                                                    : sw::kClaNotSupported);
}

}  // namespace sim
