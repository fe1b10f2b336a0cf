/*
 * Card ties one stored image to one session and its family's command table. Process answers
 * nothing before PowerOn, reports an unparsable APDU as wrong length and dispatches everything
 * else.
 */
#include "Card.h"

#include "CommandSets.h"

namespace sim {

Card::Card(CardImage image)
    : image_(std::move(image)), session_(image_), commands_(CommandSets::For(image_.family))
{
}

Bytes Card::PowerOn()
{
    session_.Reset();
    powered_ = true;
    return image_.atr;
}

std::optional<Response> Card::Process(const Bytes& apdu)
{
    if (!powered_) {
        return std::nullopt;
    }
    auto command = CommandApdu::Parse(apdu);
    if (!command) {
        return Response::Status(sw::kWrongLength);
    }
    return commands_.Dispatch(session_, *command);
}

}  // namespace sim
