// The DES primitives of the Windows build run on CNG: the same vectors as
// the Linux build's primitive tests, through the Watchdata stand-in's exports.
#include <cstring>
#include <string>

#include "Cases.h"
#include "Checks.h"
#include "Vectors.h"
#include "Watchdata.h"
#include "text/HexText.h"

void PrimitivesCase()
{
    // The constructor loads WDCRWV.dll, and Loaded is true only when all nine exports resolved;
    // the wrappers below call through those pointers unchecked, so the case stops here when any is
    // missing.
    const Watchdata wd;
    if (!Checks::That(wd.Loaded(), "WDCRWV.dll and its primitives load"))
        return;
    using namespace vectors;
    // Each row pairs a key and a clear text with the expected cipher hex; `triple` picks TripleDes
    // over SingleDes for both directions.
    const struct {
        const char* what;
        bool triple;
        const char* key;
        const char* clear;
        const char* cipher;
    } ciphers[] = {
        {"single DES", false, kDesKey, kDesClear, kDesCipher},
        {"triple DES", true, kTdesKey, kDesClear, kTdesCipher},
        {"single DES, padded", false, kDesKey, kOddClear, kOddDesCipher},
        {"triple DES, padded", true, kTdesKey, kOddClear, kOddTdesCipher},
    };
    // The vectors' hex texts, every one of them valid.
    const auto bytes = [](const char* hex) { return HexText::ToBytes(hex).value(); };
    for (const auto& c : ciphers) {
        const Bytes key = bytes(c.key);
        const Bytes cipher = c.triple ? wd.TripleDes(key, bytes(c.clear))
                                      : wd.SingleDes(key, bytes(c.clear));
        Checks::Equal(HexText::FromBytes(cipher), c.cipher, std::string(c.what) + " encrypts");
        // Two hex digits per byte, so a length divisible by 16 means whole 8-byte blocks; only
        // those rows are decrypted back and compared with their clear text.
        if (std::strlen(c.clear) % 16 == 0) {
            const Bytes clear = c.triple ? wd.TripleDes(key, cipher, WDCRWV_DECRYPT)
                                         : wd.SingleDes(key, cipher, WDCRWV_DECRYPT);
            Checks::Equal(HexText::FromBytes(clear), c.clear, std::string(c.what) + " decrypts");
        }
    }
    // Mac picks by key length: an 8-byte key goes to SingleMAC, any other length to TripleMAC.
    for (const MacCase& mac : kDesMacs)
        Checks::Equal(HexText::FromBytes(wd.Mac(bytes(kDesKey), bytes(mac.iv), bytes(mac.data))),
                      mac.mac, std::string("DES MAC of ") + mac.data);
    Checks::Equal(
        HexText::FromBytes(wd.Mac(bytes(kTdesKey), bytes(kRetailMac.iv), bytes(kRetailMac.data))),
        kRetailMac.mac, "retail MAC");
    // The published data is plain text, so its characters are taken as bytes directly rather than
    // through HexText; Bytes(8) is an IV of eight zero bytes.
    const Bytes published(kPublishedData, kPublishedData + std::strlen(kPublishedData));
    Checks::Equal(HexText::FromBytes(wd.Mac(bytes(kPublishedKey), Bytes(8), published)),
                  kPublishedMac, "published retail MAC");
    // A SHA-1 digest is 20 bytes; "abc" is given without a terminating NUL, hence length 3, and a
    // 0 return is taken as success.
    unsigned char digest[20] = {};
    const unsigned char abc[] = {'a', 'b', 'c'};
    Checks::That(wd.sha1(abc, 3, digest) == 0, "SHA1 runs");
    Checks::Equal(HexText::FromBytes(digest, sizeof digest), kSha1Abc, "SHA-1 of abc");
}
