/*
 * A fixed table of eight rows gives each family a name, an answer-to-reset head, a default serial
 * and the reading expected of it, and all lookups scan this table. DefaultAtr appends the serial
 * to the head and keeps the result only if Read reports the family's own reading. Read works from
 * marker substrings alone and not from the table, so the rows and Read must stay in agreement.
 */
#include "CardFamily.h"

#include <array>

#include "text/HexText.h"

namespace sim {

namespace {

struct FamilyRow {
    CardFamily family;
    std::string_view name;
    // Answer to reset before the 6 serial bytes: TS, T0 (TB1 and TC1
    // present, the historical-byte count), TB1, TC1 and the family's
    // historical bytes, which carry its markers.
    std::string_view atrHead;
    std::string_view serial;
    AtrReading reading;
};

const std::array<FamilyRow, 8>& Rows()
{
    static const std::array<FamilyRow, 8> rows{{
        {CardFamily::Watchdata, "watchdata", "3B6D000000902955418693", "000000000001", {"WD", "2.9"}},
        {CardFamily::Mingwah, "mingwah", "3B6B00001820018638", "000000000002", {"MW", "1.5"}},
        {CardFamily::Cret11, "cret11", "3B6D00008C00312E318643", "000000000003", {"CR", "1.1"}},
        {CardFamily::Cret12, "cret12", "3B6D00009400312E328643", "000000000004", {"CR", "1.2"}},
        {CardFamily::Tecsun0081, "tecsun0081", "3B6D00000081BF10028649", "000000000005", {"TE", "1.3"}},
        {CardFamily::Tecsun8649, "tecsun8649", "3B6B0000BF10028649", "000000000006", {"TE", "1.3"}},
        // A synchronous memory card answers four bytes naming no COS.
        {CardFamily::Memory, "memory", "92231091", "", {"", ""}},
        {CardFamily::Psam, "psam", "3B6A00005053414D", "000000000007", {"", ""}},
    }};
    return rows;
}

const FamilyRow& Row(CardFamily family)
{
    for (const FamilyRow& row : Rows()) {
        if (row.family == family) {
            return row;
        }
    }
    // An unknown family value falls back to the first row instead of failing.
    return Rows().front();
}

bool Contains(const std::string& text, std::string_view marker)
{
    return text.find(marker) != std::string::npos;
}

}  // namespace

const std::vector<CardFamily>& CardFamilies::All()
{
    // Built once, on first use, in table order.
    static const std::vector<CardFamily> all = [] {
        std::vector<CardFamily> families;
        for (const FamilyRow& row : Rows()) {
            families.push_back(row.family);
        }
        return families;
    }();
    return all;
}

std::string_view CardFamilies::Name(CardFamily family)
{
    return Row(family).name;
}

std::optional<CardFamily> CardFamilies::FromName(std::string_view name)
{
    for (const FamilyRow& row : Rows()) {
        if (row.name == name) {
            return row.family;
        }
    }
    return std::nullopt;
}

std::string_view CardFamilies::DefaultSerial(CardFamily family)
{
    return Row(family).serial;
}

std::optional<Bytes> CardFamilies::DefaultAtr(CardFamily family, std::string_view serial)
{
    const FamilyRow& row = Row(family);
    std::string text(row.atrHead);
    // Memory ATRs take no serial, so the argument is ignored; all other families need exactly 12
    // hex digits.
    if (family != CardFamily::Memory) {
        if (serial.size() != 12 || !HexText::IsHex(serial)) {
            return std::nullopt;
        }
        text += serial;
    }
    auto atr = HexText::ToBytes(text);
    // Read searches the whole text, so a serial can add a marker. For example, the Mingwah head
    // ending 8638 plus serial 869300000000 contains 8693, reads as WD, and is rejected.
    if (!atr || Read(*atr) != row.reading) {
        return std::nullopt;
    }
    return atr;
}

AtrReading CardFamilies::Read(const Bytes& atr)
{
    const std::string text = HexText::FromBytes(atr);
    // Markers are tested in a fixed order and the first hit wins. A substring can also straddle
    // byte boundaries.
    if (Contains(text, "5744") || Contains(text, "8693")) {
        return {"WD", "2.9"};
    }
    if (Contains(text, "0081")) {
        return {"TE", "1.3"};
    }
    if (Contains(text, "8643") || Contains(text, "3B600000")) {
        if (Contains(text, "312E31")) {
            return {"CR", "1.1"};
        }
        if (Contains(text, "312E32")) {
            return {"CR", "1.2"};
        }
        return {"CR", ""};
    }
    if (Contains(text, "8649")) {
        return {"TE", "1.3"};
    }
    if (Contains(text, "8638")) {
        return {"MW", "1.5"};
    }
    // No marker gives an empty reading, which is what the Memory and Psam rows expect.
    return {"", ""};
}

AtrReading CardFamilies::Expected(CardFamily family)
{
    return Row(family).reading;
}

}  // namespace sim
