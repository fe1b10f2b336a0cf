// The vpcd framing of sicard-vicc: the link connects over loopback to a
// peer that plays vpcd, sends the input as the byte stream and hangs up;
// the card image behind it answers the frames as sicard-vicc does (a 1-byte
// payload is a control code, 4 asks for the ATR, anything longer is an APDU).
//
// Input: one byte choosing the card and whether it answers as a T=0 card,
// then the stream vpcd sends (2-byte big-endian length, payload, ...).
//
// Checked beyond "no crash": whatever the session did, the image file the
// card writes back after each change still loads.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CardImageJson.h"
#include "FuzzEnvironment.h"
#include "FuzzInput.h"
#include "ImageShelf.h"
#include "ImageStore.h"
#include "LoopbackListener.h"
#include "VirtualCard.h"
#include "VpcdLink.h"

namespace {

constexpr std::uint8_t kSendAtr = 4;

// Reads and drops what the link sent back, without waiting.
void Drain(int fd)
{
    std::uint8_t buffer[4096];
    while (::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
}

// What sicard-vicc does with each frame, until the peer has hung up.
void Serve(VpcdLink& link, VirtualCard& card, int peer)
{
    std::vector<std::uint8_t> payload;
    while (link.Read(payload, 0) == VpcdLink::Result::Frame) {
        if (payload.size() == 1) {
            if (payload[0] == kSendAtr)
                link.Write(card.Atr());
            else
                card.Control(payload[0]);
        } else if (!payload.empty()) {
            link.Write(card.Command(payload));
        }
        Drain(peer);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const LoopbackListener listener;
    static const std::atomic<bool> stop{false};
    static const std::string image = FuzzEnvironment::Folder() + "/card.json";

    FuzzInput input(data, size);
    const std::uint8_t choice = input.Byte();
    FuzzEnvironment::WriteFile(image, ImageShelf::Get().Text(choice >> 1));
    VirtualCard card(image, (choice & 1) != 0);

    VpcdLink link("127.0.0.1", listener.Port(), stop);
    std::string error;
    if (!link.Connect(error)) {
        std::fprintf(stderr, "vpcd link: %s\n", error.c_str());
        std::abort();
    }
    const int peer = listener.Accept();
    const auto stream = input.Rest();
    // The stream fits the socket's buffer: the fuzz script caps the input size.
    if (peer < 0 || ::send(peer, stream.data(), stream.size(), MSG_NOSIGNAL) !=
                        static_cast<ssize_t>(stream.size())) {
        std::perror("vpcd peer");
        std::abort();
    }
    ::shutdown(peer, SHUT_WR);
    Serve(link, card, peer);
    link.Close();
    card.Control(0);
    ::close(peer);
    try {
        (void)sim::ImageStore::Load(image);
    } catch (const sim::ImageError& e) {
        std::fprintf(stderr, "vpcd session: the card's file no longer loads: %s\n", e.what());
        std::abort();
    }
    return 0;
}
