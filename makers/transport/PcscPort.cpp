/*
 * The pcsc port keeps one PC/SC context and two reader records, indexed by Slot, inside a Context
 * that PcscPort owns. Open establishes the context, marks each configured reader name that PC/SC
 * lists as available, and fails without the user-card reader. Reset connects or reconnects
 * exclusively and reads the ATR. Transmit needs the card handle that Reset leaves, and it loops
 * over exchanges to complete T=0 answers; any failed exchange drops the handle, so the next
 * Transmit needs a Reset. Built without SICARD_HAVE_PCSC, Open warns and returns null and the
 * other members report failure.
 */
#include "PcscPort.h"

#ifdef SICARD_HAVE_PCSC

// The same PC/SC API on both platforms: pcsc-lite's (its include folder
// comes from pkg-config) or the system's winscard.dll.
#include <winscard.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "PcscErrorText.h"

namespace transport {

namespace {

// T=0 answers are completed in a bounded number of steps; a card that keeps
// asking for more is broken.
constexpr int kMaxFollowUps = 64;
// This caps the data gathered over GET RESPONSE rounds; once it is reached, the pending 61xx
// status is returned as it is.
constexpr std::size_t kMaxAnswer = 65536;
// The longest answer to reset, and the longest extended APDU exchange
// (header, Lc, 64 KiB of data, Le and the status word).
constexpr std::size_t kMaxAtr = 33;
// 4 + 3 + 65536 + 3 + 2 = 65548 bytes, used both as the answer buffer's size and as the longest
// command Transmit accepts.
constexpr std::size_t kMaxExchange = 4 + 3 + (1 << 16) + 3 + 2;

// The result codes are LONG in pcsc-lite and DWORD in winscard.h: compared
// as the same 32-bit pattern on both.
bool Is(LONG result, DWORD code)
{
    // Casting to DWORD makes a negative LONG result compare equal to the unsigned constant with
    // the same bits.
    return static_cast<DWORD>(result) == code;
}

bool CardGone(LONG code)
{
    // These codes mean the card can no longer be reached, so Reset reports kNoCard instead of
    // kFailure after a failed status read.
    return Is(code, SCARD_W_REMOVED_CARD) || Is(code, SCARD_E_NO_SMARTCARD) ||
           Is(code, SCARD_W_UNPOWERED_CARD) || Is(code, SCARD_W_UNRESPONSIVE_CARD);
}

}  // namespace

struct PcscPort::Context {
    struct Reader {
        std::string name;
        bool available = false;
        // Zero means not connected; Transmit uses it to tell whether a Reset has succeeded.
        SCARDHANDLE card = 0;
        DWORD protocol = 0;
    };

    std::string port;
    SCARDCONTEXT context = 0;
    std::array<Reader, 2> readers;

    // The Slot value indexes a two-element array, so each Slot must convert to 0 or 1.
    Reader& For(Slot slot) { return readers[static_cast<int>(slot)]; }

    // Zeroing card after the disconnect makes a second Drop do nothing, for example the
    // destructor's Drop after PowerOff.
    void Drop(Reader& reader, DWORD disposition)
    {
        if (reader.card) {
            SCardDisconnect(reader.card, disposition);
            reader.card = 0;
        }
    }

    // One exchange as the reader does it; the status word last.
    LONG Exchange(Reader& reader, const std::vector<std::uint8_t>& apdu,
                  std::vector<std::uint8_t>& answer)
    {
        // The PCI follows the protocol negotiated at connect; any protocol other than T=0 is sent
        // as T=1.
        const SCARD_IO_REQUEST* pci =
            reader.protocol == SCARD_PROTOCOL_T0 ? SCARD_PCI_T0 : SCARD_PCI_T1;
        // The buffer is sized for the largest exchange before every call, then cut to the received
        // length, or to nothing on failure.
        answer.assign(kMaxExchange, 0);
        DWORD length = DWORD(answer.size());
        const LONG rv = SCardTransmit(reader.card, pci, apdu.data(), DWORD(apdu.size()), nullptr,
                                      answer.data(), &length);
        answer.resize(rv == SCARD_S_SUCCESS ? length : 0);
        return rv;
    }
};

std::unique_ptr<PcscPort> PcscPort::Open(const PortConfig& config)
{
    auto context = std::make_unique<Context>();
    context->port = config.port;
    context->For(Slot::User).name = config.pcscUserReader;
    context->For(Slot::Psam).name = config.pcscPsamReader;

    // If this fails, only the Context is freed, since no PcscPort exists yet to release a context.
    LONG rv = SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context->context);
    if (rv != SCARD_S_SUCCESS) {
        Warn(config.port + ": the PC/SC service does not answer (is pcscd running?): " +
             PcscErrorText(rv));
        return nullptr;
    }
    // From here the PcscPort owns the Context, so each later null return releases the PC/SC
    // context through its destructor.
    std::unique_ptr<PcscPort> port(new PcscPort(std::move(context)));
    Context& ctx = *port->context_;

    DWORD size = 0;
    // The first call asks only for the size of the name list. names gets at least one zero byte,
    // so data() is valid and a failed call leaves an empty list.
    rv = SCardListReaders(ctx.context, nullptr, nullptr, &size);
    std::vector<char> names(size ? size : 1, '\0');
    if (rv == SCARD_S_SUCCESS) {
        rv = SCardListReaders(ctx.context, nullptr, names.data(), &size);
    }
    std::string known;
    if (rv == SCARD_S_SUCCESS) {
        // The list holds NUL-terminated names ended by an empty one; for example "A\0B\0\0" visits
        // A, then B.
        for (const char* name = names.data(); *name; name += std::char_traits<char>::length(name) + 1) {
            known += known.empty() ? "" : ", ";
            known += std::string("\"") + name + "\"";
            for (Context::Reader& reader : ctx.readers) {
                // A reader counts as available only when its configured name matches a listed name
                // exactly; one reader may serve both slots.
                reader.available = reader.available || reader.name == name;
            }
        }
    }
    if (!ctx.For(Slot::User).available) {
        Warn(config.port + ": no PC/SC reader \"" + ctx.For(Slot::User).name +
             "\" for the user card (readers: " + (known.empty() ? "none" : known) + ")");
        return nullptr;
    }
    // A missing PSAM reader only warns; Present and Reset on that slot then report kNoCard.
    if (!ctx.For(Slot::Psam).available) {
        Warn(config.port + ": no PC/SC reader \"" + ctx.For(Slot::Psam).name +
             "\" for the PSAM; its slot stays empty");
    }
    return port;
}

PcscPort::PcscPort(std::unique_ptr<Context> context) : context_(std::move(context)) {}

PcscPort::~PcscPort()
{
    // Cards are left powered on disconnect, and the context is released last.
    for (Context::Reader& reader : context_->readers) {
        context_->Drop(reader, SCARD_LEAVE_CARD);
    }
    SCardReleaseContext(context_->context);
}

// A zero timeout with SCARD_STATE_UNAWARE returns the reader's current state at once; a timeout
// result still carries a usable event state.
int PcscPort::Present(Slot slot)
{
    Context::Reader& reader = context_->For(slot);
    if (!reader.available) {
        return kNoCard;
    }
    SCARD_READERSTATE state{};
    state.szReader = reader.name.c_str();
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    const LONG rv = SCardGetStatusChange(context_->context, 0, &state, 1);
    if (rv != SCARD_S_SUCCESS && !Is(rv, SCARD_E_TIMEOUT)) {
        return kFailure;
    }
    return (state.dwEventState & SCARD_STATE_PRESENT) ? kOk : kNoCard;
}

// A connected reader is reconnected with a card reset; if that fails, the handle is dropped and a
// fresh exclusive connect is tried. The ATR is then read through SCardStatus.
int PcscPort::Reset(Slot slot, std::vector<std::uint8_t>& atr)
{
    Context::Reader& reader = context_->For(slot);
    if (!reader.available) {
        return kNoCard;
    }
    LONG rv = SCARD_E_INVALID_HANDLE;
    if (reader.card) {
        rv = SCardReconnect(reader.card, SCARD_SHARE_EXCLUSIVE,
                            SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, SCARD_RESET_CARD,
                            &reader.protocol);
        if (rv != SCARD_S_SUCCESS) {
            context_->Drop(reader, SCARD_LEAVE_CARD);
        }
    }
    if (!reader.card) {
        rv = SCardConnect(context_->context, reader.name.c_str(), SCARD_SHARE_EXCLUSIVE,
                          SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &reader.card, &reader.protocol);
        if (rv != SCARD_S_SUCCESS) {
            reader.card = 0;
        }
    }
    // An absent or removed card is kNoCard without a diagnostic; other failures warn and give
    // kFailure.
    if (Is(rv, SCARD_E_NO_SMARTCARD) || Is(rv, SCARD_W_REMOVED_CARD)) {
        return kNoCard;
    }
    if (rv != SCARD_S_SUCCESS) {
        Warn(context_->port + ": cannot reset the card in \"" + reader.name + "\": " +
             PcscErrorText(rv));
        return kFailure;
    }
    std::vector<std::uint8_t> buffer(kMaxAtr, 0);
    DWORD atrLength = DWORD(buffer.size());
    DWORD state = 0;
    DWORD protocol = 0;
    DWORD nameLength = 0;
    // atrLength goes in as the buffer's 33 bytes and comes back as the ATR's length.
    rv = SCardStatus(reader.card, nullptr, &nameLength, &state, &protocol, buffer.data(),
                     &atrLength);
    if (rv != SCARD_S_SUCCESS) {
        context_->Drop(reader, SCARD_LEAVE_CARD);
        // A failed status read also drops the handle, so the next Transmit reports no powered
        // card.
        return CardGone(rv) ? kNoCard : kFailure;
    }
    atr.assign(buffer.begin(), buffer.begin() + atrLength);
    return kOk;
}

// Returns the final status word as (SW1 << 8) | SW2, with response holding the data of every
// round, or kNoCard or kFailure with response empty.
int PcscPort::Transmit(Slot slot, const std::uint8_t* apdu, std::size_t length,
                       std::vector<std::uint8_t>& response)
{
    Context::Reader& reader = context_->For(slot);
    response.clear();
    if (!reader.card) {
        // With no handle from Reset there is no powered card: a present card gives kFailure, an
        // absent one kNoCard.
        return Present(slot) == kOk ? kFailure : kNoCard;  // not powered: no answer
    }
    // A command needs at least its 4 header bytes and at most kMaxExchange bytes.
    if ((!apdu && length != 0) || length < 4 || length > kMaxExchange) {
        return kFailure;
    }
    std::vector<std::uint8_t> command(apdu, apdu + length);
    std::vector<std::uint8_t> answer;
    // Each round is one exchange; at most 64 rounds are made, counting both 6Cxx retries and GET
    // RESPONSE.
    for (int step = 0; step < kMaxFollowUps; ++step) {
        const LONG rv = context_->Exchange(reader, command, answer);
        // An answer shorter than 2 bytes has no status word and is treated like a lost card.
        if (rv != SCARD_S_SUCCESS || answer.size() < 2) {
            // Removed, reset by someone else or gone quiet: this card is lost.
            context_->Drop(reader, SCARD_LEAVE_CARD);
            response.clear();
            return kFailure;
        }
        const std::uint8_t sw1 = answer[answer.size() - 2];
        const std::uint8_t sw2 = answer[answer.size() - 1];
        answer.resize(answer.size() - 2);
        if (sw1 == 0x6C) {
            // Wrong Le: the same command again with Le = SW2.
            command.assign(apdu, apdu + length);
            // Rebuilt from the caller's APDU. 00 B0 00 00 (length 4) or a command of length 5 + Lc
            // carries no Le, so SW2 is appended. Otherwise the last byte is Le and is replaced: 00
            // B0 00 00 10 answered 6C 08 becomes 00 B0 00 00 08. The data of the 6Cxx answer is
            // discarded.
            if (length == 4 || (length > 5 && length == 5 + std::size_t(apdu[4]))) {
                command.push_back(sw2);  // the command had no Le
            } else {
                command.back() = sw2;
            }
            continue;
        }
        response.insert(response.end(), answer.begin(), answer.end());
        // On 61xx the data received so far is kept and GET RESPONSE asks for xx more bytes; for
        // example 61 20 sends 00 C0 00 00 20.
        if (sw1 == 0x61 && response.size() < kMaxAnswer) {
            command = {0x00, 0xC0, 0x00, 0x00, sw2};  // GET RESPONSE
            continue;
        }
        return (sw1 << 8) | sw2;
    }
    // The rounds ran out: the card is dropped and the partial answer discarded.
    context_->Drop(reader, SCARD_LEAVE_CARD);
    response.clear();
    Warn(context_->port + ": the card in \"" + reader.name + "\" never completed its answer");
    return kFailure;
}

void PcscPort::PowerOff(Slot slot)
{
    // SCARD_UNPOWER_CARD powers the card down; Transmit then fails until the next Reset.
    context_->Drop(context_->For(slot), SCARD_UNPOWER_CARD);
}

}  // namespace transport

#else  // built without PC/SC

namespace transport {

// In this build Open always returns null after its diagnostic, and the other members only report
// failure.
struct PcscPort::Context {};

std::unique_ptr<PcscPort> PcscPort::Open(const PortConfig& config)
{
    Warn(config.port + ": this build has no PC/SC support (install libpcsclite-dev and rebuild)");
    return nullptr;
}

PcscPort::PcscPort(std::unique_ptr<Context> context) : context_(std::move(context)) {}
PcscPort::~PcscPort() = default;
int PcscPort::Reset(Slot, std::vector<std::uint8_t>&) { return kFailure; }
int PcscPort::Present(Slot) { return kFailure; }
int PcscPort::Transmit(Slot, const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&)
{
    return kFailure;
}
void PcscPort::PowerOff(Slot) {}

}  // namespace transport

#endif
