// sicard-vicc: serves a card image to pcscd's vpcd driver as a virtual
// smart card.
//
//   sicard-vicc [--host 127.0.0.1] [--port 35963] [--t0] IMAGE
//
// Connects to vpcd as a TCP client and answers its frames; reconnects when
// vpcd (pcscd) restarts; ends cleanly on SIGTERM or SIGINT.

#include <signal.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>

#include "ImageError.h"
#include "VirtualCard.h"
#include "VpcdLink.h"

namespace {

constexpr const char* kUsage =
    "usage: sicard-vicc [--host ADDRESS] [--port PORT] [--t0] IMAGE\n"
    "  --host ADDRESS  vpcd's IPv4 address (default 127.0.0.1)\n"
    "  --port PORT     vpcd's port: 35963 for \"Virtual PCD 00 00\" (default),\n"
    "                  35964 for \"Virtual PCD 00 01\"\n"
    "  --t0            answer as a T=0 card (61xx / 6Cxx, GET RESPONSE)\n";

// Also sets how often Serve checks that the image file still exists.
constexpr int kIdleMs = 200;
constexpr auto kRetryPause = std::chrono::milliseconds(200);
// A one-byte frame with this value asks for the ATR; other one-byte frames are control codes for
// the card.
constexpr std::uint8_t kSendAtr = 4;

// Set only by the signal handler; read by the loops here and by VpcdLink while it waits.
std::atomic<bool> stopRequested{false};

void OnSignal(int)
{
    stopRequested = true;
}

void InstallSignals()
{
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: blocking calls return at once
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // Ignored so that writing to a closed socket fails with an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);
}

void Pause()
{
    // Waits up to 5 × 200 ms = 1 s, and returns early once a stop is requested.
    for (int i = 0; i < 5 && !stopRequested; ++i) {
        std::this_thread::sleep_for(kRetryPause);
    }
}

struct Options {
    std::string host = "127.0.0.1";
    std::uint16_t port = 35963;
    bool t0 = false;
    std::string image;
};

// Returns false for an unknown option, an option missing its value, a bad port, a second image or
// no image.
bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--t0") {
            options.t0 = true;
        } else if (arg == "--host" && i + 1 < argc) {
            options.host = argv[++i];
        } else if (arg == "--port" && i + 1 < argc) {
            const std::string text = argv[++i];
            // At most 5 digits keeps stoul from overflowing; 0 and anything above 65535 are
            // refused.
            if (text.empty() || text.size() > 5 ||
                text.find_first_not_of("0123456789") != std::string::npos ||
                std::stoul(text) == 0 || std::stoul(text) > 65535) {
                return false;
            }
            options.port = std::uint16_t(std::stoul(text));
        } else if (arg.rfind("--", 0) != 0 && options.image.empty()) {
            options.image = arg;
        } else {
            return false;
        }
    }
    return !options.image.empty();
}

// Serves one connection until vpcd goes away, the card is taken out or a
// stop is requested.
void Serve(VpcdLink& link, VirtualCard& card)
{
    std::vector<std::uint8_t> payload;
    while (!stopRequested) {
        const VpcdLink::Result result = link.Read(payload, kIdleMs);
        if (result == VpcdLink::Result::Stopped) {
            return;
        }
        if (result == VpcdLink::Result::Closed) {
            std::cerr << "sicard-vicc: vpcd closed the connection; reconnecting\n";
            return;
        }
        if (result == VpcdLink::Result::Idle) {
            if (!card.Inserted()) {
                std::cerr << "sicard-vicc: " << card.Path() << " is gone: card taken out\n";
                return;
            }
            continue;
        }
        // One-byte frames are control messages: an ATR request or a power code.
        if (payload.size() == 1) {
            if (payload[0] == kSendAtr) {
                if (!link.Write(card.Atr())) {
                    return;
                }
            } else {
                card.Control(payload[0]);
            }
            continue;
        }
        // An empty frame carries no command and is skipped.
        if (payload.empty()) {
            continue;
        }
        // A failed write ends the session, and main then reconnects.
        if (!link.Write(card.Command(payload))) {
            return;
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Asked-for help goes to standard output and is no error.
    for (int i = 1; i < argc; ++i) {
        // Checked before parsing, so help works even alongside otherwise invalid options.
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            std::cout << kUsage;
            return 0;
        }
    }
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::cerr << kUsage;
        return 2;
    }
    InstallSignals();

    std::unique_ptr<VirtualCard> card;
    try {
        card = std::make_unique<VirtualCard>(options.image, options.t0);
    } catch (const sim::ImageError& e) {
        std::cerr << "sicard-vicc: " << e.what() << "\n";
        return 1;
    }

    VpcdLink link(options.host, options.port, stopRequested);
    std::string lastError;
    while (!stopRequested) {
        // With no image file, vpcd is not connected at all, so the reader shows no card.
        if (!card->Inserted()) {
            Pause();
            continue;
        }
        // Picks up a replaced image before each new connection.
        card->ReloadIfReplaced();
        std::string error;
        if (!link.Connect(error)) {
            // A repeated failure is logged only once until the error changes or a connection
            // succeeds.
            if (error != lastError) {
                std::cerr << "sicard-vicc: " << options.host << ":" << options.port << ": " << error
                          << "; retrying\n";
                lastError = error;
            }
            Pause();
            continue;
        }
        lastError.clear();
        std::cerr << "sicard-vicc: serving " << options.image << " to vpcd at " << options.host
                  << ":" << options.port << "\n";
        Serve(link, *card);
        link.Close();
        // Powers the card off after each session, so the next one starts without a waiting T=0
        // answer.
        card->Control(0);
    }
    return 0;
}
