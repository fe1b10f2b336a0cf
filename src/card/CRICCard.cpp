// The CRET driver: construction, conversion of the maker's byte batches,
// and the file-system builders. Key writing is in CRICCardKeys.cpp.
#include "CRICCard.h"

#include <cstring>
#include <string>

#include "card/DriverText.h"
#include "text/HexText.h"

namespace {

constexpr int kNotBuilt = DriverText::kNotBuilt;
constexpr std::size_t kCommandSize = 1000;

// Attribute bytes b1 to b5 of a new directory by kind; b0 is always 1F, the
// identifier of the directory's master key.
struct DirectoryAttributes {
    unsigned char b[5];
    bool named;  // the DF name goes into the name field
};

DirectoryAttributes AttributesOf(int kind)
{
    switch (kind) {
    case 0:
        return {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, false};
    case 1:
        return {{0x05, 0x00, 0x02, 0x06, 0x01}, true};
    case 2:
        return {{0xFF, 0xFF, 0x82, 0x06, 0xFF}, true};
    default:
        return {{0x00, 0x00, 0x00, 0x00, 0x00}, false};
    }
}

constexpr unsigned char kMasterKeyId = 0x1F;
// On COS 1.1 the size of a directory is its number of files, always 29.
constexpr unsigned short kVersion11DirectorySize = 0x1D;
constexpr std::size_t kNameBytes = 16;

// Elementary-file type codes and the size each needs for p records of q
// bytes (p, q the two bytes of the size text).
struct FileShape {
    const char* fileType;
    unsigned char code;
};
constexpr FileShape kShapes[] = {
    {"DIR", 3}, {"CYC", 5}, {"LIN", 6}, {"VAR", 7}, {"BIN", 8},
};

// The type code of an elementary file; 0 for a type this COS cannot create.
unsigned char ShapeCode(const char* fileType)
{
    unsigned char code = 0;
    for (const FileShape& shape : kShapes) {
        if (DriverText::Is(fileType, shape.fileType))
            code = shape.code;
    }
    return code;
}

// The bytes a file of type `code` takes on the card for p records of q
// bytes; -1 when the size text does not give them.
long long FileBytes(unsigned char code, unsigned p, unsigned q, const char* fileSize)
{
    switch (code) {
    case 3:  // directory records: a byte more a record
        return static_cast<long long>(q) * p + p + 4;
    case 5:  // cyclic
        return (q + 1LL) * p + 4;
    case 6:  // linear
        return static_cast<long long>(q) * p + 4;
    case 7: {  // variable records: the space, a length byte a record
        const std::string sizeText(fileSize);
        const int space =
            sizeText.size() >= 6 ? HexText::ParseNumber(sizeText.substr(2, 4).c_str(), 16) : -1;
        return space < 0 ? -1 : space + p + 4LL;
    }
    default:  // binary: the whole size text
        return HexText::ParseNumber(fileSize, 16);
    }
}

}  // namespace

CRICCard::CRICCard()
    : cretCos_(std::make_unique<platform::DynamicLibrary>("CRET_COS.dll")),
      primitives_(std::make_unique<platform::DynamicLibrary>("wdcrwv.dll"))
{
    if (cretCos_->IsLoaded()) {
        Del_Card = cretCos_->Function<CRET_Del_CardFn>("Del_Card");
        Create_DF = cretCos_->Function<CRET_Create_DFFn>("Create_DF");
        Create_EF = cretCos_->Function<CRET_Create_EFFn>("Create_EF");
        cret_install_key = cretCos_->Function<CRET_cret_install_keyFn>("cret_install_key");
        cret_get_key_attributes =
            cretCos_->Function<CRET_cret_get_key_attributesFn>("cret_get_key_attributes");
        Create_Reset = cretCos_->Function<CRET_Create_ResetFn>("Create_Reset");
        Create_ED = cretCos_->Function<CRET_Create_EDFn>("Create_ED");
        cret_update_transkey =
            cretCos_->Function<CRET_cret_update_transkeyFn>("cret_update_transkey");
        cret_get_challenge0 = cretCos_->Function<CRET_cret_get_challenge0Fn>("cret_get_challenge0");
        cret_check_transkey = cretCos_->Function<CRET_cret_check_transkeyFn>("cret_check_transkey");
        cret_create_key = cretCos_->Function<CRET_cret_create_keyFn>("cret_create_key");
        cret_create_pin = cretCos_->Function<CRET_cret_create_pinFn>("cret_create_pin");
    }
    if (primitives_->IsLoaded()) {
        CHexToBin = primitives_->Function<CHexToBinFn>("CHexToBin");
        BinToCHex = primitives_->Function<BinToCHexFn>("BinToCHex");
        SingleDES = primitives_->Function<SingleDESFn>("SingleDES");
        TripleDES = primitives_->Function<TripleDESFn>("TripleDES");
        SingleMAC = primitives_->Function<SingleMACFn>("SingleMAC");
    }
}

// The maker's library goes first, then the primitives; the base frees
// genecos afterwards.
CRICCard::~CRICCard()
{
    cretCos_.reset();
    primitives_.reset();
}

bool CRICCard::HavePrimitives() const
{
    return CHexToBin != nullptr && BinToCHex != nullptr && SingleDES != nullptr &&
           TripleDES != nullptr && SingleMAC != nullptr;
}

bool CRICCard::ReadHex(const char* text, std::size_t from, std::size_t digits,
                       unsigned char* bytesOut) const
{
    if (text == nullptr || CHexToBin == nullptr || digits % 2 != 0 ||
        strnlen(text, from + digits) < from + digits)
        return false;
    return CHexToBin(bytesOut, text + from, static_cast<int>(digits)) == 0;
}

int CRICCard::Emit(int result, const unsigned char* batch, std::size_t batchSize,
                   char* cmdOut) const
{
    if (result != 0)
        return result;
    if (cmdOut == nullptr || BinToCHex == nullptr)
        return kNotBuilt;
    // The count, then each command's length byte and bytes, all inside the
    // maker's buffer.
    std::size_t end = 1;
    for (unsigned count = batch[0]; count > 0; --count) {
        if (end >= batchSize)
            return kNotBuilt;
        end += 1 + batch[end];
        if (end > batchSize)
            return kNotBuilt;
    }
    if (2 * end + 1 > kCommandSize)
        return kNotBuilt;
    return BinToCHex(cmdOut, batch, static_cast<int>(end)) == 0 ? 0 : kNotBuilt;
}

int CRICCard::DelCardCmd(char* cmdOut)
{
    if (Del_Card == nullptr)
        return kNotBuilt;
    unsigned char batch[CRET_BATCH_SIZE] = {};
    return Emit(Del_Card(batch), batch, sizeof batch, cmdOut);
}

int CRICCard::CreateDFCmd(int kind, const char* fileId, const char* dfName, std::uint16_t size,
                          char* cmdOut)
{
    // The finishing steps need no command on this family.
    if (kind == 10 || kind == 11 || kind == 12)
        return DriverText::NothingToSend(cmdOut);
    if (Create_DF == nullptr || kind < 0 || kind > 0xFF)
        return kNotBuilt;
    unsigned short directorySize = 0;
    if (DriverText::Is(COSVersion, "1.1"))
        directorySize = kVersion11DirectorySize;
    else if (DriverText::Is(COSVersion, "1.2"))
        directorySize = size;
    else
        return kNotBuilt;

    const DirectoryAttributes attributes = AttributesOf(kind);
    unsigned char name[kNameBytes];
    std::memset(name, 0xFF, sizeof name);
    if (attributes.named) {
        // The whole DF name, at most 16 bytes, at the start; FF after it.
        const std::size_t digits = dfName != nullptr ? strnlen(dfName, 2 * kNameBytes + 1) : 0;
        if (digits == 0 || digits > 2 * kNameBytes || !ReadHex(dfName, 0, digits, name))
            return kNotBuilt;
    }
    unsigned char fid[2];
    if (!HexText::IsFileId(fileId) || !ReadHex(fileId, 0, 4, fid))
        return kNotBuilt;

    unsigned char batch[CRET_BATCH_SIZE] = {};
    const int result = Create_DF(static_cast<unsigned char>(kind), fid, name, directorySize,
                                 kMasterKeyId, attributes.b[0], attributes.b[1], attributes.b[2],
                                 attributes.b[3], attributes.b[4], batch);
    return Emit(result, batch, sizeof batch, cmdOut);
}

int CRICCard::CreateEFCmd(const char* fileType, const char* fileSize, const char* fileId,
                          int option1, const char* option2, int /*option3*/, int /*option4*/,
                          const char* accessRights, char* cmdOut)
{
    // On COS 1.2 every directory has its key file from its creation.
    if (DriverText::Is(fileType, "KEY") && DriverText::Is(COSVersion, "1.2"))
        return DriverText::NothingToSend(cmdOut);
    unsigned char pq[2];
    unsigned char fid[2];
    if (fileType == nullptr || !ReadHex(fileSize, 0, 4, pq) ||
        !HexText::IsFileId(fileId) || !ReadHex(fileId, 0, 4, fid))
        return kNotBuilt;
    const unsigned p = pq[0];
    const unsigned q = pq[1];
    if (DriverText::Is(fileType, "KEY"))
        return CreateKeyFileCmd(fid, q, cmdOut);

    const unsigned char code = ShapeCode(fileType);
    // A type this COS cannot create: nothing is built, and the calling
    // operation reports the failure.
    if (code == 0 || Create_EF == nullptr)
        return kNotBuilt;
    const long long size = FileBytes(code, p, q, fileSize);
    if (size < 0 || size > 0xFFFF || option1 < 0 || option1 > 0xFF)
        return kNotBuilt;

    const unsigned char userKeys =
        option2 != nullptr && std::strncmp(option2, "UK", 2) == 0 ? 1 : 0;
    unsigned char access[4];
    if (!ReadHex(accessRights, 0, 8, access))
        return kNotBuilt;
    unsigned char batch[CRET_BATCH_SIZE] = {};
    const int result = Create_EF(code, fid, access[0], static_cast<unsigned short>(size),
                                 static_cast<unsigned char>(option1), access[1], access[2],
                                 userKeys, static_cast<unsigned char>(q),
                                 static_cast<unsigned char>(p), access[3], batch);
    return Emit(result, batch, sizeof batch, cmdOut);
}

// COS 1.1 creates the key file, for q keys.
int CRICCard::CreateKeyFileCmd(const unsigned char* fid, unsigned q, char* cmdOut) const
{
    if (!DriverText::Is(COSVersion, "1.1") || cret_create_key == nullptr)
        return kNotBuilt;
    unsigned char batch[CRET_BATCH_SIZE] = {};
    return Emit(cret_create_key(fid, static_cast<unsigned char>(q), batch), batch, sizeof batch,
                cmdOut);
}

int CRICCard::CreateResetCmd(const char* resetInfo, char* cmdOut)
{
    // The library takes exactly the 13 bytes of the reset information.
    unsigned char info[13];
    if (Create_Reset == nullptr || resetInfo == nullptr ||
        std::strlen(resetInfo) != 2 * sizeof info || !ReadHex(resetInfo, 0, 2 * sizeof info, info))
        return kNotBuilt;
    const unsigned char fid[] = {0x2F, 0x01};
    unsigned char batch[CRET_BATCH_SIZE] = {};
    return Emit(Create_Reset(fid, 0x01, info, batch), batch, sizeof batch, cmdOut);
}

int CRICCard::CreateEDCmd(char* cmdOut)
{
    if (Create_ED == nullptr)
        return kNotBuilt;
    // The purse EF01 with its load, purchase, TAC and DSK keys.
    const unsigned char fid[] = {0xEF, 0x01};
    unsigned char batch[CRET_ED_BATCH_SIZE] = {};
    return Emit(Create_ED(fid, 0x1B, 0x1C, 0x1D, 0x1E, 0x00, batch), batch, sizeof batch, cmdOut);
}
