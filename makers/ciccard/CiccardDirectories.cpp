// Mingwah commands that shape the directory tree: erase the card, create the
// MF, a DDF or a DF, and finish a directory's construction.
#include <cstdint>
#include <type_traits>

#include "CommandBatch.h"
#include "IssuingFields.h"
#include "MingwahRules.h"
#include "TextArgument.h"
#include "ciccard.h"
#include "readerkit/Export.h"

using cosbuild::ApduBuilder;
using cosbuild::CommandBatch;
using cosbuild::IssuingFields;
using cosbuild::TextArgument;
using namespace mingwah;

namespace {

// Every builder in this file returns this value when an argument fails its check.
constexpr int kRefused = CommandBatch::kRefused;
constexpr std::uint16_t kMasterFileId = 0x3F00;
// The MF's space holds everything below it: its files and its directories.
constexpr std::uint16_t kMasterFileSpace = 0x7000;
// Create_MF sends this name one byte per character and stops at the NUL, so no terminator goes to
// the card.
constexpr char kMasterFileName[] = "1PAY.SYS.DDF01";

// Create_DDF and Create_DF share this; kind becomes the first data byte. The call is refused when
// fileId is not a valid new file id, when dfName fails IsHexBetween(dfName, 2, 32), or when size
// is 0.
int CreateDirectory(std::uint8_t kind, const char* fileId, const char* dfName,
                    unsigned short size, char* cmdOut)
{
    const auto id = IssuingFields::NewFileId(fileId);
    if (!id || !TextArgument::IsHexBetween(dfName, 2, 32) || size == 0)
        return kRefused;
    // size goes high byte first: 0x0400 gives 04 00, followed by two access bytes and then the
    // name.
    return CommandBatch()
        .Add(CreateCommand(kDirectory, kCreate, *id)
                 .Data(kind)
                 .Data({static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)})
                 .Data(kAfterAuthentication)
                 .Data(kAfterAuthentication)
                 .Data(dfName))
        .WriteTo(cmdOut);
}

// SELECT the directory, then end its construction.
int Finish(std::uint8_t what, std::uint16_t fileId, char* cmdOut)
{
    // The id is split big-endian, so 0x3F00 gives 3F 00.
    const std::uint8_t fid[] = {static_cast<std::uint8_t>(fileId >> 8),
                                static_cast<std::uint8_t>(fileId)};
    // SELECT comes first in the same batch so that the finish command acts on this directory.
    return CommandBatch()
        .Add(ApduBuilder(0x00, 0xA4, 0x00, 0x00).Data({fid[0], fid[1]}))
        .Add(CreateCommand(what, kFinish, fileId))
        .WriteTo(cmdOut);
}

}  // namespace

SICARD_MAKER_EXPORT int Del_Card(char* cmdOut)
{
    // Takes no argument, so no input can refuse it.
    return CommandBatch().Add(ApduBuilder(0x80, 0x0E, 0x00, 0x00).Le(0x00)).WriteTo(cmdOut);
}

SICARD_MAKER_EXPORT int Create_MF(char* cmdOut)
{
    // The data is the space 70 00, two access bytes and then the name.
    ApduBuilder apdu = CreateCommand(kMasterFile, kCreate, kMasterFileId);
    apdu.Data({static_cast<std::uint8_t>(kMasterFileSpace >> 8),
               static_cast<std::uint8_t>(kMasterFileSpace & 0xFF)})
        .Data(kAfterAuthentication)
        .Data(kAfterAuthentication);
    for (const char* c = kMasterFileName; *c != '\0'; ++c)
        apdu.Data(static_cast<std::uint8_t>(*c));
    return CommandBatch().Add(apdu).WriteTo(cmdOut);
}

SICARD_MAKER_EXPORT int Create_DDF(const char* fileId, const char* dfName, unsigned short size,
                                   char* cmdOut)
{
    return CreateDirectory(kDdf, fileId, dfName, size, cmdOut);
}

SICARD_MAKER_EXPORT int Create_DF(const char* fileId, const char* dfName, unsigned short size,
                                  char* cmdOut)
{
    return CreateDirectory(kDf, fileId, dfName, size, cmdOut);
}

SICARD_MAKER_EXPORT int Create_MF_End(char* cmdOut)
{
    return Finish(kMasterFile, kMasterFileId, cmdOut);
}

SICARD_MAKER_EXPORT int Create_DF_End(const char* fileId, char* cmdOut)
{
    // Only a caller-supplied id is checked; Create_MF_End uses the fixed MF id.
    const auto id = IssuingFields::NewFileId(fileId);
    if (!id)
        return kRefused;
    return Finish(kDirectory, *id, cmdOut);
}

// Compilation fails if any exported signature stops matching its function-pointer type in
// ciccard.h.
static_assert(std::is_same_v<decltype(&Del_Card), CIC_Del_CardFn>);
static_assert(std::is_same_v<decltype(&Create_MF), CIC_Create_MFFn>);
static_assert(std::is_same_v<decltype(&Create_DDF), CIC_Create_DDFFn>);
static_assert(std::is_same_v<decltype(&Create_DF), CIC_Create_DFFn>);
static_assert(std::is_same_v<decltype(&Create_MF_End), CIC_Create_MF_EndFn>);
static_assert(std::is_same_v<decltype(&Create_DF_End), CIC_Create_DF_EndFn>);
