#include "MingwahCommands.h"

namespace sim {

namespace {

constexpr std::uint8_t kCreateFile = 0xE0;
constexpr std::uint8_t kFinishMf = 0x00;
constexpr std::uint8_t kFinishDf = 0x01;
constexpr std::uint8_t kFinish = 0x01;

Response Finish(CardSession& session, const Apdu& apdu)
{
    if ((apdu.p1 != kFinishMf && apdu.p1 != kFinishDf) || apdu.p2 != kFinish) {
        return Response::Status(sw::kWrongP1P2);
    }
    if (apdu.data.size() != 2 || apdu.le) {
        return Response::Status(sw::kWrongLength);
    }
    CardFile* df = session.CurrentDf();
    const std::uint16_t id = std::uint16_t(apdu.data[0] << 8 | apdu.data[1]);
    const bool isMf = df && df->Kind() == FileKind::Mf;
    if (!df || df->Id() != id || isMf != (apdu.p1 == kFinishMf)) {
        return Response::Status(sw::kFileNotFound);
    }
    if (!df->finished) {
        df->finished = true;
        session.MarkChanged();
    }
    return Response::Ok();
}

}  // namespace

void MingwahCommands::AddTo(CommandTable& table)
{
    table.Add(0x80, kCreateFile, Finish);
}

}  // namespace sim
