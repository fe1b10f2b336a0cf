// The PINs, the memory card's code, the cryptograms of external
// authentication (with and without a challenge), the CRET transport key and
// its MAC are compared in constant time. This program stands in for
// OpenSSL's constant-time comparison, records what it is asked to compare
// and hands the work on, so a comparison that bypasses it shows.

#include <dlfcn.h>

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CardFactory.h"
#include "IssuingCard.h"
#include "text/HexText.h"

namespace {

// Copies of every pair handed to CRYPTO_memcmp since the last clear; each case clears it first.
std::vector<std::pair<sim::Bytes, sim::Bytes>> compared;

}  // namespace

// Because this symbol is defined in the test program, the simulator's calls resolve here; it
// records both operands and then forwards to the next definition.
extern "C" int CRYPTO_memcmp(const volatile void* a, const volatile void* b, std::size_t length)
{
    // Casting away volatile lets `length` bytes of each operand be copied into Bytes.
    const auto* left = const_cast<const std::uint8_t*>(static_cast<const volatile std::uint8_t*>(a));
    const auto* right = const_cast<const std::uint8_t*>(static_cast<const volatile std::uint8_t*>(b));
    compared.emplace_back(sim::Bytes(left, left + length), sim::Bytes(right, right + length));
    using Compare = int (*)(const volatile void*, const volatile void*, std::size_t);
    // Looked up once: RTLD_NEXT finds the next CRYPTO_memcmp in load order after this program.
    static const auto real = reinterpret_cast<Compare>(::dlsym(RTLD_NEXT, "CRYPTO_memcmp"));
    return real(a, b, length);
}

namespace {

const std::string kBlankKey = "5C2E8A1F70B4D36952A0E7C1B8F3640D";
const std::string kOtherKey = "0123456789ABCDEFFEDCBA9876543210";

sim::CardImage NewCard(sim::CardFamily family, const std::string& layout)
{
    sim::NewCardOptions options;
    options.family = family;
    options.layout = layout;
    return sim::CardFactory::Create(options);
}

// Each case presents one kind of wrong secret, on a family and layout that hold that secret.
TEST(SecretComparisonTest, EveryWrongSecretIsRefusedThroughTheConstantTimeComparison)
{
    const struct {
        const char* what;
        sim::CardFamily family;
        const char* layout;
        // Gives the card the wrong secret and returns its status word, which must equal `sw`.
        std::function<std::uint16_t(IssuingCard&)> present;
        std::uint16_t sw;
        std::size_t size;     // of the secret compared
        // nullptr where the compared value is derived from a challenge or a key, so only its size
        // is matched.
        const char* secret;   // the wrong secret as presented, when the test knows it
    } cases[] = {
        {"VERIFY", sim::CardFamily::Watchdata, "sample",
         [](IssuingCard& card) { card.Send("00A4000002DF01"); return card.Send("00200001020000").sw; },
         0x63C2, 2, "0000"},
        {"CHANGE PIN", sim::CardFamily::Watchdata, "sample",
         [](IssuingCard& card) { card.Send("00A4000002DF01"); return card.Send("805E0100050000FF3344").sw; },
         0x63C2, 2, "0000"},
        {"memory card code", sim::CardFamily::Memory, "mf",
         [](IssuingCard& card) { return card.Send("00200000021234").sw; }, 0x63C2, 2, "1234"},
        {"external authentication", sim::CardFamily::Watchdata, "blank",
         [](IssuingCard& card) {
             card.Challenge(0x00, 0x84, 4);
             return card.Send("00820000081111111111111111").sw;
         },
         0x6300, 8, "1111111111111111"},
        {"external authentication with the challenge", sim::CardFamily::Watchdata, "blank",
         [](IssuingCard& card) { return card.AuthenticateWithChallenge(0x00, oracle::Hex(kOtherKey)).sw; },
         0x6300, 8, nullptr},
        {"CRET transport key MAC", sim::CardFamily::Cret11, "blank",
         [](IssuingCard& card) {
             return card.CretTransportKey(0x00, oracle::Hex(kBlankKey), oracle::Hex(kOtherKey), true).sw;
         },
         0x6988, 4, nullptr},
        {"CRET transport key", sim::CardFamily::Cret11, "blank",
         [](IssuingCard& card) {
             return card.CretTransportKey(0x01, oracle::Hex(kBlankKey), oracle::Hex(kOtherKey)).sw;
         },
         0x6982, 16, kOtherKey.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh card per case, so tries used in one case do not reach the next.
        IssuingCard card(NewCard(c.family, c.layout));
        compared.clear();
        EXPECT_EQ(c.present(card), c.sw);
        bool seen = false;
        // Only the second operand is matched, so the presented secret must be the second argument;
        // one match among all recorded comparisons is enough.
        for (const auto& [expected, received] : compared) {
            seen = seen || (received.size() == c.size &&
                            (c.secret == nullptr || HexText::FromBytes(received) == c.secret));
        }
        EXPECT_TRUE(seen) << compared.size() << " constant-time comparisons, none of the secret";
    }
}

}  // namespace
