#include "Oracle.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "SmSimulator.h"

namespace oracle {
namespace {

// The key-set file read by plain text search, so that the oracle does not
// share the simulator's reader: the `length` characters of the string value
// of `field` that follows `anchor`.
std::string ValueAfter(const std::string& anchor, const std::string& field, std::size_t length)
{
    std::ifstream in(SmSimulator::KeySetPath());
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    const auto at = text.find(anchor);
    const std::string opening = "\"" + field + "\": \"";
    const auto value = at == std::string::npos ? at : text.find(opening, at);
    if (value == std::string::npos)
        throw std::runtime_error("not in the key set: " + anchor + " " + field);
    return text.substr(value + opening.size(), length);
}

}  // namespace

Bytes MasterKey(const std::string& index)
{
    return OpenSslDes::FromHex(ValueAfter("\"index\": \"" + index + "\"", "value", 32));
}

std::string DiversifiedKey(const std::string& index, const std::string& factor1,
                           const std::string& factor2, std::size_t bytes)
{
    Bytes key = OpenSslDes::Diversify(MasterKey(index), OpenSslDes::FromHex(factor1));
    if (!factor2.empty())
        key = OpenSslDes::Diversify(key, OpenSslDes::FromHex(factor2));
    key.resize(bytes);
    return OpenSslDes::ToHex(key);
}

Bytes Ik(char index)
{
    return OpenSslDes::FromHex(ValueAfter("\"keys\"", std::string(1, index), 32));
}

Bytes LinkKey()
{
    const std::string text = ValueAfter("{", "linkKey", 16);
    return Bytes(text.begin(), text.end());
}

std::string IkUnderLinkKey(char index)
{
    return OpenSslDes::ToHex(OpenSslDes::TripleDes(LinkKey(), Ik(index)));
}

}  // namespace oracle
