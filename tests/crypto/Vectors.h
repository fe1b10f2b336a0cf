#pragma once

// Test vectors produced outside this code base, shared by the tests of
// crypto::Des and of the libwdcrwv.so primitives. "legacy" below stands for
// the options "-provider legacy -provider default" of the openssl command
// line (OpenSSL 3.0), which bring in its single-DES implementation; bytes
// were fed with `xxd -r -p` and read back with `xxd -p -u`.
namespace vectors {

// Single DES, key 133457799BBCDFF1:
//   printf 0123456789ABCDEF1122334455667788 | xxd -r -p |
//     openssl enc legacy -des-ecb -K 133457799BBCDFF1 -nopad
constexpr const char* kDesKey = "133457799BBCDFF1";
constexpr const char* kDesClear = "0123456789ABCDEF1122334455667788";
constexpr const char* kDesCipher = "85E813540F0AB40571D528C6050FF828";

// Two-key triple DES (K1 K2 K1), same clear text:
//   ... | openssl enc -des-ede -K 0123456789ABCDEFFEDCBA9876543210 -nopad
constexpr const char* kTdesKey = "0123456789ABCDEFFEDCBA9876543210";
constexpr const char* kTdesCipher = "1A4D672DCA6CB3353EB3B72576BBBE83";

// 17 bytes 00 01 .. 10, padded by hand to 24 bytes with 80 00 00 00 00 00 00
// and encrypted whole:
//   printf 000102030405060708090A0B0C0D0E0F1080000000000000 | xxd -r -p |
//     openssl enc legacy -des-ecb -K 133457799BBCDFF1 -nopad       (single)
//     openssl enc -des-ede -K 0123456789ABCDEFFEDCBA9876543210 -nopad (triple)
constexpr const char* kOddClear = "000102030405060708090A0B0C0D0E0F10";
constexpr const char* kOddPadded = "000102030405060708090A0B0C0D0E0F1080000000000000";
constexpr const char* kOddDesCipher = "DE605CC9F08F676F67D24AF8BFCFA1F361741358AB538875";
constexpr const char* kOddTdesCipher = "52C5C0705D9089E1DECFC0F111152B12E060630D4454E2A3";

// DES CBC MAC under kDesKey: the padded data encrypted with
//   openssl enc legacy -des-cbc -K 133457799BBCDFF1 -iv <IV> -nopad
// and the last 8 bytes kept.
struct MacCase {
    const char* iv;
    const char* data;  // before padding
    const char* mac;   // whole final block
};
constexpr MacCase kDesMacs[] = {
    // padded to 1122334455800000
    {"0000000000000000", "1122334455", "20226DD393EB870A"},
    // whole blocks gain 8000000000000000
    {"0000000000000000", "0123456789ABCDEF1122334455667788", "ED703F465F19378A"},
    // a challenge as initial value; padded to 841E000104800000
    {"1A2B3C4D00000000", "841E000104", "04A24002E5BEB3BB"},
};

// Retail MAC under kTdesKey (K = L || R): the padded data CBC-encrypted under
// L as above, its last block decrypted with
//   openssl enc legacy -des-ecb -d -K FEDCBA9876543210 -nopad
// and encrypted again with
//   openssl enc legacy -des-ecb -K 0123456789ABCDEF -nopad
constexpr MacCase kRetailMac = {"1A2B3C4D00000000", "0123456789ABCDEF1122334455667788",
                                "DD23C993C2E866F4"};

// The published retail-MAC vector of the purse-card conventions (key, zero
// initial value, 74 ASCII bytes padded to 80), recomputed with the openssl
// pipeline above: 4089819D3D991CC7.
constexpr const char* kPublishedKey = "5775204D69616F6A756E404726444311";
constexpr const char* kPublishedData =
    "CHENHAO-PC|BFEBFBFF000306C3~9BP0PD2CN7016366I0043|20240111|20250101|8191|0";
constexpr const char* kPublishedMac = "4089819D3D991CC7";

// Key diversification computed with /usr/bin/python3 and cryptography 38:
//   e = lambda k, d: Cipher(algorithms.TripleDES(k), modes.ECB()).encryptor().update(d)
//   e(MK, F) + e(MK, bytes(b ^ 0xFF for b in F))
// with MK = kTdesKey, F = 0000123456789012; then the result diversified again
// with F2 = 1122334455667788.
constexpr const char* kFactor = "0000123456789012";
constexpr const char* kDiversified = "F19EAA52F6C389B8B54D986E749BD20C";
constexpr const char* kFactor2 = "1122334455667788";
constexpr const char* kDiversified2 = "81774CF0EC54E66DE10B138BC080C507";

// SHA-1 of "abc": printf abc | openssl dgst -sha1
constexpr const char* kSha1Abc = "A9993E364706816ABA3E25717850C26C9CD0D89D";

}  // namespace vectors
