/*
 * The two erase helpers clear either one directory's children or the whole MF. Both leave the
 * session marked erased and changed. Initialise, registered as BF C8, consumes that erased flag
 * once, then answers with the serial number and the MF's free space.
 */
#include "CardErase.h"

#include "FileCreation.h"
#include "text/HexText.h"

namespace sim {

namespace {

constexpr std::uint8_t kInitialiseClass = 0xBF;
constexpr std::uint8_t kInitialise = 0xC8;
constexpr std::size_t kAnswerLength = 15;

std::uint16_t FreeSpace(const CardImage& image)
{
    if (!image.mf) {
        return 0;
    }
    const CardFile& mf = *image.mf;
    // A space of zero counts as not accounted and is reported as FFFF. Otherwise, usage above the
    // space clamps to 0 instead of wrapping around.
    if (mf.space == 0) {
        return 0xFFFF;
    }
    const std::size_t used = FileCreation::Used(mf, FileCreation::Room::FromParent);
    return std::uint16_t(used >= mf.space ? 0 : mf.space - used);
}

Response Initialise(CardSession& session, const CommandApdu& apdu)
{
    if (apdu.P1P2() != 0) {
        return Response::Status(sw::kWrongP1P2);
    }
    if (!apdu.data.empty() || apdu.le != kAnswerLength) {
        return Response::Status(sw::kWrongLength);
    }
    if (!session.Erased()) {
        return Response::Status(sw::kConditionsNotSatisfied);
    }
    session.SetErased(false);
    const CardImage& image = session.Image();
    // An unparsable serial becomes empty. The resize to 6 pads or cuts it, so the two free-space
    // bytes always land at offsets 6 and 7 before the zero padding to 15.
    Bytes answer = HexText::ToBytes(image.serial).value_or(Bytes{});
    answer.resize(6, 0x00);
    const std::uint16_t free = FreeSpace(image);
    answer.push_back(std::uint8_t(free >> 8));
    answer.push_back(std::uint8_t(free & 0xFF));
    answer.resize(kAnswerLength, 0x00);
    return Response::Ok(std::move(answer));
}

}  // namespace

void CardErase::Contents(CardSession& session, CardFile& directory)
{
    directory.ClearChildren();
    session.SelectDf(&directory);
    session.SetErased(true);
    session.MarkChanged();
}

void CardErase::WholeCard(CardSession& session)
{
    session.SelectDf(nullptr);
    session.Image().mf.reset();
    session.SetErased(true);
    session.MarkChanged();
}

void CardErase::AddTo(CommandTable& table)
{
    table.Add(kInitialiseClass, kInitialise, Initialise);
}

}  // namespace sim
