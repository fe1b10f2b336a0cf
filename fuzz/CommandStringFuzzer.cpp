// The command-string parser and the text conversions around it: the count
// and length bytes, the hex digits, the number texts of the exports.
//
// Checked beyond "no crash": a string the parser accepts is rebuilt from the
// APDUs it found and must give back the text it read, digit for digit, and
// every APDU text must convert to exactly its declared number of bytes.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "reader/CommandString.h"
#include "text/HexText.h"

namespace {

void Fail(const char* what, const std::string& text)
{
    std::fprintf(stderr, "command string \"%s\": %s\n", text.c_str(), what);
    std::abort();
}

std::string ByteText(unsigned value)
{
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", value & 0xFF);
    return digits;
}

// The part of the text the parser consumed, rebuilt from what it found.
std::string Rebuild(const std::vector<CommandString::Apdu>& apdus)
{
    std::string text = ByteText(static_cast<unsigned>(apdus.size()));
    for (const auto& apdu : apdus) {
        text += ByteText(apdu.length);
        text += apdu.text;
    }
    return text;
}

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The library gets NUL-terminated texts: whatever follows a NUL is unseen.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* cText = text.c_str();

    std::vector<CommandString::Apdu> apdus;
    if (CommandString::Parse(cText, apdus)) {
        const std::string rebuilt = Rebuild(apdus);
        const std::string seen(cText);
        if (!SameIgnoringCase(rebuilt, seen.substr(0, rebuilt.size())))
            Fail("parsed APDUs do not rebuild the text", seen);
        for (const auto& apdu : apdus) {
            const auto bytes = HexText::ToBytes(apdu.text);
            if (!bytes || bytes->size() != apdu.length)
                Fail("an APDU text does not hold its declared length", seen);
        }
    } else if (!apdus.empty()) {
        Fail("a refused string left APDUs behind", cText);
    }

    if (const auto bytes = HexText::ToBytes(text)) {
        if (!HexText::IsHex(text) || !SameIgnoringCase(HexText::FromBytes(*bytes), text))
            Fail("hex text does not convert back to itself", text);
    }

    for (const int base : {2, 8, 10, 16, static_cast<int>(size % 20)})
        (void)HexText::ParseNumber(cText, base);
    return 0;
}
