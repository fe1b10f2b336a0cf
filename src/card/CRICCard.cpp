#include "CRICCard.h"

namespace {

// Result of a builder that wrote no command string.
constexpr int kNotBuilt = -1;

}  // namespace

CRICCard::CRICCard() : cretCos_(std::make_unique<platform::DynamicLibrary>("CRET_COS.dll")) {}

CRICCard::~CRICCard() = default;

int CRICCard::DelCardCmd(char*) { return kNotBuilt; }

int CRICCard::CreateDFCmd(int, const char*, const char*, std::uint16_t, char*) { return kNotBuilt; }

int CRICCard::CreateEFCmd(const char*, const char*, const char*, int, const char*, int, int,
                          const char*, char*)
{
    return kNotBuilt;
}

int CRICCard::WriteKeyCmd(int, const char*, const char*, int, int, const char*, int, const char*,
                          char*)
{
    return kNotBuilt;
}

int CRICCard::CreateResetCmd(const char*, char*) { return kNotBuilt; }

int CRICCard::CreateEDCmd(char*) { return kNotBuilt; }
