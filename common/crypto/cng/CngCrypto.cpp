// libcrypto's wiping, random and SHA-1 calls on Windows CNG.
#include <windows.h>

#include <bcrypt.h>

#include "openssl/crypto.h"
#include "openssl/evp.h"
#include "openssl/rand.h"

// The EVP_MD handle of this build holds only the name of the CNG algorithm that EVP_Digest opens a
// provider for.
struct sicard_cng_md {
    const wchar_t* algorithm;
};

namespace {

const sicard_cng_md kSha1{BCRYPT_SHA1_ALGORITHM};

bool Succeeded(NTSTATUS status) { return status >= 0; }

}  // namespace

extern "C" void OPENSSL_cleanse(void* ptr, size_t len)
{
    if (ptr != nullptr)
        SecureZeroMemory(ptr, len);
}

extern "C" int RAND_bytes(unsigned char* buf, int num)
{
    if (buf == nullptr || num < 0)
        return 0;
    // Draws from the system-preferred generator, so no algorithm handle is needed; returns 1 only
    // when BCryptGenRandom succeeds.
    return Succeeded(BCryptGenRandom(nullptr, buf, static_cast<ULONG>(num),
                                     BCRYPT_USE_SYSTEM_PREFERRED_RNG))
               ? 1
               : 0;
}

extern "C" const EVP_MD* EVP_sha1(void) { return &kSha1; }

// Opens a fresh provider and hash object on each call and releases both before returning, so
// nothing carries over between digests; the engine argument is ignored.
extern "C" int EVP_Digest(const void* data, size_t count, unsigned char* md, unsigned int* size,
                          const EVP_MD* type, ENGINE*)
{
    if (type == nullptr || md == nullptr || (data == nullptr && count != 0))
        return 0;
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!Succeeded(BCryptOpenAlgorithmProvider(&algorithm, type->algorithm, nullptr, 0)))
        return 0;
    DWORD length = 0;
    ULONG got = 0;
    BCRYPT_HASH_HANDLE hash = nullptr;
    // The digest length comes from the provider and must fit EVP_MAX_MD_SIZE, so md must hold up
    // to 64 bytes; SHA-1 writes 20.
    bool done =
        Succeeded(BCryptGetProperty(algorithm, BCRYPT_HASH_LENGTH,
                                    reinterpret_cast<PUCHAR>(&length), sizeof length, &got, 0)) &&
        length <= EVP_MAX_MD_SIZE &&
        Succeeded(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0));
    // Empty input skips BCryptHashData, so a null data pointer with count 0 still gives the digest
    // of nothing.
    if (done && count != 0)
        done = Succeeded(BCryptHashData(hash, static_cast<PUCHAR>(const_cast<void*>(data)),
                                        static_cast<ULONG>(count), 0));
    done = done && Succeeded(BCryptFinishHash(hash, md, length, 0));
    if (hash != nullptr)
        BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    // *size is written only when the digest succeeded.
    if (done && size != nullptr)
        *size = length;
    return done ? 1 : 0;
}

// Every byte is visited whatever differs, so the time depends only on len; the result is the OR of
// the byte differences, nonzero but not ordered when the buffers differ.
extern "C" int CRYPTO_memcmp(const void* a, const void* b, size_t len)
{
    const auto* left = static_cast<const volatile unsigned char*>(a);
    const auto* right = static_cast<const volatile unsigned char*>(b);
    unsigned char difference = 0;
    for (size_t i = 0; i < len; ++i)
        difference |= static_cast<unsigned char>(left[i] ^ right[i]);
    return difference;
}
