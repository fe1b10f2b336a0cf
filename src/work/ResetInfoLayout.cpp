/*
 * Finds the fixed 14-character reset-information prefix for a card family and version by scanning
 * a small table in order and returning the first row that matches.
 */
#include "ResetInfoLayout.h"

#include "card/ICCard.h"

namespace {

struct Row {
    std::uint16_t cardType;
    const char* version;  // null: any version
    const char* prefix;
};

const Row kRows[] = {
    {kCardWatchdata, nullptr, "0090" "295541" "8693"},
    {kCardCret, "1.1", "8C00" "312E31" "8643"},
    {kCardCret, "1.2", "9400" "312E32" "8643"},
    {kCardTecsun, nullptr, "0081" "BF1002" "8649"},
    {kCardMingwah, nullptr, "0081" "182001" "8638"},
};

}  // namespace

std::optional<std::string> ResetInfoLayout::Prefix(std::uint16_t cardType,
                                                   const std::string& version)
{
    for (const Row& row : kRows) {
        // A null version matches any text, so only the CRET rows compare versions, and a CRET card
        // matches only on exactly "1.1" or "1.2".
        if (row.cardType == cardType && (row.version == nullptr || version == row.version))
            return std::string(row.prefix);
    }
    return std::nullopt;
}
