#include "CardFamilyFacts.h"

#include "card/ICCard.h"

namespace {

// The first row also serves a code of no family.
const CardFamilyFacts kRows[] = {
    // type          key file  length first  rights  carry key  reset with MF  blank key
    {kCardWatchdata, "0000", false, 0, false, false, false},
    {kCardCret, "0000", false, 40, true, false, false},
    {kCardTecsun, "0001", true, 6, false, true, true},
    {kCardMingwah, "0000", false, 6, false, true, false},
};

}  // namespace

const CardFamilyFacts& CardFamilyFacts::Of(std::uint16_t cardType)
{
    for (const CardFamilyFacts& row : kRows) {
        if (row.cardType == cardType)
            return row;
    }
    return kRows[0];
}
