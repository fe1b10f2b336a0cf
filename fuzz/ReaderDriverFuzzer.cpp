// One reader driver at a time, over its maker's stand-in and the `script`
// transport, with the card's and the PSAM's answers taken from the input
// (the way OpenSC's fuzzing reader replays an answer to reset and one
// answer per command). The host's calls go through the library's exports:
// OpenPort, ReaderReset, then a few card operations, then ClosePort.
//
// Input:
//   byte     reader model (low 2 bits: Mingwah, Watchdata, CRET, TECSUN) and
//            the operations to call (the other bits, one each)
//   byte n   then n + 1 bytes: the user card's answer to reset
//   byte c   then c answers of the user card
//   byte n   then n + 1 bytes: the PSAM's answer to reset
//   rest     the PSAM's answers
// An answer is SW1 SW2, a length byte and that many data bytes. Once a
// slot's answers are used up it answers 9000.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzEnvironment.h"
#include "FuzzInput.h"
#include "TolvarICCard.h"
#include "text/HexText.h"

namespace {

constexpr const char* kDivData = "0000000000000001";
constexpr const char* kDateTime = "20261212150000";

struct Paths {
    std::string user = FuzzEnvironment::Folder() + "/user.script";
    std::string psam = FuzzEnvironment::Folder() + "/psam.script";
    std::string settings = FuzzEnvironment::Folder() + "/SiCard.ini";
};

const Paths& Files()
{
    static const Paths paths;
    return paths;
}

// The library's work object is built when the program starts, and its
// generic card loads its maker's library then: the stand-ins' folder must be
// known before any other static object is made.
struct DriverPathFirst {
    DriverPathFirst() { FuzzEnvironment::PointAtMakerLibraries(); }
};
__attribute__((init_priority(101))) const DriverPathFirst driverPathFirst;

// A script of the `script` transport: the answer to reset, then one
// "SW data" line per answer. The user card's answers are counted; the
// PSAM's run to the end of the input. No answer to reset leaves the slot
// empty.
void WriteScript(const std::string& path, FuzzInput& input, bool counted)
{
    const std::size_t atrLength = std::size_t(input.Byte()) + 1;
    const auto atr = input.Take(atrLength);
    if (atr.empty()) {
        std::remove(path.c_str());
        return;
    }
    std::string script = HexText::FromBytes(atr) + "\n";
    const std::size_t answerCount = counted ? input.Byte() : input.Left();
    for (std::size_t i = 0; i < answerCount && !input.Empty(); ++i) {
        const auto sw = input.Take(2);
        const auto data = input.Take(input.Byte());
        if (sw.size() < 2)
            break;
        script += HexText::FromBytes(sw);
        if (!data.empty())
            script += " " + HexText::FromBytes(data);
        script += "\n";
    }
    FuzzEnvironment::WriteFile(path, script);
}

// The host's calls after the reset, each with a buffer as large as the
// interface asks of the caller, so that any write beyond it is caught.
void CallOperations(std::uint8_t choice)
{
    if (choice & 0x04) {
        std::vector<char> info(27);
        GetResetInfo("111111111111", info.data());
    }
    if (choice & 0x08) {
        std::vector<std::uint8_t> data(255);
        SelectPath("3F00\\DF01\\EF05");
        ReadEF(1, "0000", "10", data.data());
        ReadEF(2, "01", "00", data.data());
    }
    if (choice & 0x10) {
        std::vector<char> balance(9);
        GetBalance("02", balance.data());
        VeriPIN("00", "123456");
    }
    if (choice & 0x20) {
        std::vector<char> terminal(13), counter(5), balance(9), tacMac(17);
        Consume("01", "64", "", "f", kDateTime, kDivData, terminal.data(), counter.data(),
                balance.data(), tacMac.data());
    }
    if (choice & 0x40) {
        std::vector<std::uint8_t> data(255);
        PSAM_ReadFile("3F00", 1, "0000", "06", data.data());
        WriteEF(1, "0000", "0102030405");
    }
    if (choice & 0x80) {
        std::vector<std::uint8_t> data(255);
        ReadEF(1, "32", "16", data.data());  // a memory card reads by decimal address
        AppBlock("3F00\\DF01", "01", "01", kDivData, "", "");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEnvironment::PinMakerLibraries();
    setenv("SICARD_INI", Files().settings.c_str(), 1);
    setenv("SICARD_TRANSPORT_COM1", "script", 1);
    setenv("SICARD_SCRIPT_COM1_USER", Files().user.c_str(), 1);
    setenv("SICARD_SCRIPT_COM1_PSAM", Files().psam.c_str(), 1);
    setenv("SICARD_SCRIPT_COM1_USER_SENT", "/dev/null", 1);
    setenv("SICARD_SCRIPT_COM1_PSAM_SENT", "/dev/null", 1);
    unsetenv("SICARD_MESSAGE_LOG");
    unsetenv("SICARD_TRACE");
    // An operator who reads nothing and cancels every question.
    static const TolvarOperatorUi quiet = {nullptr, [](void*, int, const char*) { return 0; },
                                           [](void*, TolvarReaderDialog*) { return 0; },
                                           [](void*, TolvarSmDialog*) { return 0; }};
    TolvarSetOperatorUi(&quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::uint8_t choice = input.Byte();
    FuzzEnvironment::WriteFile(Files().settings, "[READER]\nPORT=COM1\nREADERTYPE=" +
                                                     std::to_string(choice & 3) + "\n");
    WriteScript(Files().user, input, true);
    WriteScript(Files().psam, input, false);

    if (OpenPort() != 1)
        return 0;
    unsigned char atrLength = 0;
    std::vector<unsigned char> atr(256);
    if (ReaderReset(&atrLength, atr.data()) == 1)
        CallOperations(choice);
    ClosePort();
    return 0;
}
