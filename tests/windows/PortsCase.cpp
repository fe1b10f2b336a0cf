// The reader stand-ins' transports on Windows, through the Watchdata
// stand-in's reader functions: a simulated card replaced by another file
// while its port is open, and the pcsc transport on winscard.dll.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Cases.h"
#include "Checks.h"
#include "Watchdata.h"
#include "text/HexText.h"

namespace {

constexpr int kOk = 0x9000;
constexpr int kFailure = 0xFFFF;

int Challenge(const Watchdata& wd, int handle)
{
    const Bytes apdu = HexText::ToBytes("0084000004").value();
    unsigned char length = 0;
    unsigned char response[256] = {};
    return wd.transmit(handle, static_cast<unsigned char>(apdu.size()), apdu.data(), &length,
                       response);
}

int Reset(const Watchdata& wd, int handle)
{
    unsigned char length = 0;
    unsigned char atr[64] = {};
    return wd.reset(handle, &length, atr);
}

// The same image moved over the card's file, as a new card is put in: the
// copy keeps size and modification time, so only the file's identity (volume
// and file index) tells that the card was taken out.
void ReplacedCard(const Watchdata& wd)
{
    const char* folder = std::getenv("SICARD_SIM_DIR");
    const std::string image = std::string(folder ? folder : "") + "\\COM2-sim\\user.json";
    const std::string copy = image + ".copy";
    const int handle = wd.open("COM2", 9600, 'n');
    if (!Checks::That(handle > 0, "the simulated port COM2 opens (" + image + ")"))
        return;
    Checks::Equal(Reset(wd, handle), kOk, "the card resets");
    Checks::Equal(Challenge(wd, handle), kOk, "the powered card answers");

    Checks::That(CopyFileA(image.c_str(), copy.c_str(), FALSE) != 0 &&
                     MoveFileExA(copy.c_str(), image.c_str(), MOVEFILE_REPLACE_EXISTING) != 0,
                 "another file with the same image takes the card's place");
    Checks::Equal(Challenge(wd, handle), kFailure,
                  "the card replaced while powered is gone: no answer");
    Checks::Equal(Reset(wd, handle), kOk, "the new card resets");
    Checks::Equal(Challenge(wd, handle), kOk, "the new card answers");
    wd.close(handle);
}

// What is written to standard error (the transports' diagnostics) while
// `run` runs.
template <typename Run>
std::string StandardError(Run run)
{
    char base[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, base);
    const std::string path =
        std::string(base) + "sicard-stderr-" + std::to_string(GetCurrentProcessId()) + ".txt";
    std::fflush(stderr);
    const int saved = _dup(2);
    const int file = _open(path.c_str(), _O_CREAT | _O_TRUNC | _O_RDWR | _O_BINARY, 0600);
    _dup2(file, 2);
    run();
    std::fflush(stderr);
    _dup2(saved, 2);
    _close(saved);
    std::string text;
    _lseek(file, 0, SEEK_SET);
    char chunk[512];
    for (int got; (got = _read(file, chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(got));
    _close(file);
    DeleteFileA(path.c_str());
    return text;
}

// Opens COM3 on the pcsc transport with the given readers (an empty name
// leaves that slot's reader at its default); what the operator was told
// comes back in `told`.
int OpenPcsc(const Watchdata& wd, const char* user, const char* psam, std::string& told)
{
    _putenv_s("SICARD_TRANSPORT_COM3", "pcsc");
    _putenv_s("SICARD_PCSC_COM3_USER", user);
    _putenv_s("SICARD_PCSC_COM3_PSAM", psam);
    int handle = 0;
    told = StandardError([&] { handle = wd.open("COM3", 9600, 'n'); });
    _putenv_s("SICARD_TRANSPORT_COM3", "");
    _putenv_s("SICARD_PCSC_COM3_USER", "");
    _putenv_s("SICARD_PCSC_COM3_PSAM", "");
    return handle;
}

// The pcsc transport is built on winscard.dll. Wine's winscard.dll has no
// PC/SC service behind it (establishing a context fails), a Windows without
// the reader has the service but not the reader: either way the port does
// not open and the operator gets one line that says which, with the code.
void PcscWithoutReader(const Watchdata& wd)
{
    std::string told;
    Checks::Equal(OpenPcsc(wd, "Counter Reader 0", "", told), -1,
                  "a pcsc port without its reader does not open");
    const std::string noService = "sicard-transport: COM3: the PC/SC service does not answer";
    const std::string noReader = "sicard-transport: COM3: no PC/SC reader \"Counter Reader 0\" "
                                 "for the user card (readers: ";
    const bool oneLine = !told.empty() && told.find('\n') == told.size() - 1;
    const bool serviceDown =
        told.rfind(noService, 0) == 0 && told.find("0x8010") != std::string::npos;
    Checks::That(oneLine && (serviceDown || told.rfind(noReader, 0) == 0),
                 "one line tells the operator why the pcsc port did not open: " + told);
}

}  // namespace

void PcscCase()
{
    const Watchdata wd;
    if (!Checks::That(wd.Loaded(), "WDCRWV.dll loads with its reader functions"))
        return;
    std::string told;
    Checks::Equal(OpenPcsc(wd, "Counter Reader 0", "Test Reader 1", told), -1,
                  "a port whose user-card reader is missing does not open");
    Checks::Equal(told,
                  "sicard-transport: COM3: no PC/SC reader \"Counter Reader 0\" for the user card "
                  "(readers: \"Test Reader 0\", \"Test Reader 1\")\n",
                  "the operator is told the reader looked for and the readers there are");

    const int handle = OpenPcsc(wd, "Test Reader 0", "Counter PSAM", told);
    Checks::That(handle > 0, "a port whose user-card reader is there opens");
    Checks::Equal(told,
                  "sicard-transport: COM3: no PC/SC reader \"Counter PSAM\" for the PSAM; its "
                  "slot stays empty\n",
                  "a missing PSAM reader is told and leaves its slot empty");
    if (handle > 0) {
        Checks::Equal(Reset(wd, handle), 0x6200, "the empty reader has no card to reset");
        Checks::Equal(wd.close(handle), 0, "the port closes");
    }
}

void PortsCase()
{
    const Watchdata wd;
    if (!Checks::That(wd.Loaded(), "WDCRWV.dll loads with its reader functions"))
        return;
    ReplacedCard(wd);
    PcscWithoutReader(wd);
}
