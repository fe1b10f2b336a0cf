// sicard-vicc against a stand-in for vpcd on a loopback port: the framing,
// the control codes, T=0 answers, reconnection after vpcd goes away, and a
// clean end on SIGTERM. Needs no pcscd.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "CardFactory.h"
#include "ImageStore.h"
#include "TempDir.h"
#include "ViccProcess.h"
#include "text/HexText.h"

namespace {

// A listening socket in the role of vpcd.
class FakeVpcd {
public:
    // Binds to port 0 on loopback, since the zeroed address leaves sin_port at 0, so the kernel
    // picks a free port. getsockname then reads that port back so the card can be pointed at it.
    // The backlog of 1 matches the single card connection these tests expect.
    FakeVpcd()
    {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 1);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~FakeVpcd()
    {
        // Closing the accepted connection before the listener means no client socket outlives the
        // object.
        Drop();
        close(listener_);
    }

    int Port() const { return port_; }

    // Waits (bounded) for the virtual card to connect.
    bool Accept()
    {
        pollfd waiting{listener_, POLLIN, 0};
        // The 10-second bound turns a card that never connects into a failed assertion instead of
        // a hung test.
        if (poll(&waiting, 1, 10000) != 1) {
            return false;
        }
        client_ = accept(listener_, nullptr, nullptr);
        return client_ >= 0;
    }
    void Drop()
    {
        // Setting client_ back to -1 makes Drop safe to call twice and lets Accept take a fresh
        // connection after vpcd "goes away".
        if (client_ >= 0) {
            close(client_);
            client_ = -1;
        }
    }

    void Send(const std::string& hex)
    {
        // A frame is a two-byte big-endian length followed by the payload, so Send("04") writes 00
        // 01 04. MSG_NOSIGNAL makes a closed peer give an error instead of SIGPIPE killing the
        // test process.
        const auto payload = HexText::ToBytes(hex).value();
        std::vector<std::uint8_t> frame{std::uint8_t(payload.size() >> 8),
                                        std::uint8_t(payload.size() & 0xFF)};
        frame.insert(frame.end(), payload.begin(), payload.end());
        ASSERT_EQ(send(client_, frame.data(), frame.size(), MSG_NOSIGNAL), ssize_t(frame.size()));
    }

    // The payload of the next frame as hex ("" on time-out or close).
    std::string Receive()
    {
        std::uint8_t header[2];
        if (!ReadExact(header, 2)) {
            return "";
        }
        // The length is big-endian: the 34-digit ATR below arrives with header 00 11, which is 17
        // bytes. A zero-length frame also yields "", just like a time-out.
        std::vector<std::uint8_t> payload((header[0] << 8) | header[1]);
        return ReadExact(payload.data(), payload.size()) ? HexText::FromBytes(payload) : "";
    }

    std::string Exchange(const std::string& hex)
    {
        Send(hex);
        return Receive();
    }

private:
    // recv may return fewer bytes than asked for, so this loops until count bytes have arrived.
    // Each wait is bounded separately, and a return of 0 (peer closed) counts as failure.
    bool ReadExact(std::uint8_t* data, std::size_t count)
    {
        std::size_t done = 0;
        while (done < count) {
            pollfd waiting{client_, POLLIN, 0};
            if (poll(&waiting, 1, 10000) != 1) {
                return false;
            }
            const ssize_t n = recv(client_, data + done, count - done, 0);
            if (n <= 0) {
                return false;
            }
            done += std::size_t(n);
        }
        return true;
    }

    int listener_ = -1;
    int client_ = -1;
    int port_ = 0;
};

// Writes a Cret11 card with the "sample" layout to user.json and returns that path for the card
// process to load.
std::string MakeCard(const TempDir& dir)
{
    sim::NewCardOptions options;
    options.family = sim::CardFamily::Cret11;
    options.layout = "sample";
    sim::ImageStore::Save(dir.File("user.json"), sim::CardFactory::Create(options));
    return dir.File("user.json");
}

TEST(ViccProtocolTest, AnswersFramesAndReconnects)
{
    TempDir dir;
    FakeVpcd vpcd;
    ViccProcess vicc(MakeCard(dir), vpcd.Port(), false);
    ASSERT_TRUE(vpcd.Accept());
    // Control code 04 is answered with the ATR.
    EXPECT_EQ(vpcd.Exchange("04"), "3B6D00008C00312E318643000000000003");
    // Code 01 gets no reply. If it got one, the next Exchange would read that reply instead of the
    // select's answer.
    vpcd.Send("01");
    EXPECT_EQ(vpcd.Exchange("00A4000002DF01"), "6F088406D15600000501" "9000");
    EXPECT_EQ(vpcd.Exchange("00B0950002"), "0000" "9000");
    // A wrong PIN gives 63C2. After the reconnection below it gives 63C1, which shows the retry
    // counter outlived the lost connection.
    EXPECT_EQ(vpcd.Exchange("00200001021111"), "63C2");
    vpcd.Send("02");                                    // reset: back to the MF
    EXPECT_EQ(vpcd.Exchange("00B0950002"), "6A82");
    vpcd.Send("00");                                    // powered off: no answer from the card
    EXPECT_EQ(vpcd.Exchange("00A40000023F00"), "6F00");

    // vpcd goes away and comes back: the card connects again, its counter kept.
    vpcd.Drop();
    // The card reconnects to the same listener on its own. The test only has to accept again.
    ASSERT_TRUE(vpcd.Accept());
    vpcd.Send("01");
    EXPECT_EQ(vpcd.Exchange("00A4000002DF01"), "6F088406D15600000501" "9000");
    EXPECT_EQ(vpcd.Exchange("00200001021111"), "63C1");
    // Stop sends SIGTERM, and 0 means the card process ended by itself with status 0.
    EXPECT_EQ(vicc.Stop(), 0);
}

TEST(ViccProtocolTest, AnswersAsAT0CardWhenAsked)
{
    TempDir dir;
    FakeVpcd vpcd;
    ViccProcess vicc(MakeCard(dir), vpcd.Port(), true);
    ASSERT_TRUE(vpcd.Accept());
    vpcd.Send("01");
    // With T=0, data is not returned with the status. 610A says 10 bytes are waiting for GET
    // RESPONSE.
    EXPECT_EQ(vpcd.Exchange("00A4000002DF01"), "610A");
    // Taking 4 of the 10 leaves 6 bytes, hence 6106.
    EXPECT_EQ(vpcd.Exchange("00C0000004"), "6F088406" "6106");
    // Asking for more than is waiting gives 6C06, the exact count. The data stays waiting, as the
    // next call shows.
    EXPECT_EQ(vpcd.Exchange("00C0000008"), "6C06");
    EXPECT_EQ(vpcd.Exchange("00C0000006"), "D15600000501" "9000");
    EXPECT_EQ(vpcd.Exchange("00C0000006"), "6985");     // nothing waiting
    EXPECT_EQ(vpcd.Exchange("00A40000020015"), "9000");
    EXPECT_EQ(vpcd.Exchange("00B0000000"), "6C1E");     // Le 00 for a 30-byte file
    // 30 zero bytes are 60 hex digits.
    EXPECT_EQ(vpcd.Exchange("00B000001E"), std::string(60, '0') + "9000");
    EXPECT_EQ(vicc.Stop(), 0);
}

TEST(ViccProtocolTest, RefusesAMissingImage)
{
    TempDir dir;
    // The image does not exist, so the card never reaches port 1 and exits with status 1.
    ViccProcess vicc(dir.File("none.json"), 1, false);
    EXPECT_EQ(vicc.Wait(), 1);
}

}  // namespace
