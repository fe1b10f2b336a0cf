/*
 * Handles exactly the six bytes READIK and passes every other request to Session56. The answer is
 * the current IK's index character followed by the IK, encrypted under the link key's 16
 * characters, as hex text. With closeOnReadIk set, it returns nullopt, which closes the
 * connection.
 */
#include "FrontEndSession.h"

#include "crypto/Des.h"
#include "text/HexText.h"

namespace smsim {

std::optional<Bytes> FrontEndSession::Answer(const Bytes& request)
{
    static const Bytes kReadIk = {'R', 'E', 'A', 'D', 'I', 'K'};
    if (request != kReadIk)
        return Session56::Answer(request);
    if (faults_.closeOnReadIk)
        return std::nullopt;
    const Bytes linkKey(keys_.linkKey.begin(), keys_.linkKey.end());
    const std::string answer =
        keys_.currentIk + HexText::FromBytes(crypto::Des::Encrypt(linkKey, *keys_.Ik(keys_.currentIk)));
    return Bytes(answer.begin(), answer.end());
}

}  // namespace smsim
