#include "MWICCard.h"

namespace {

// Result of a builder that wrote no command string.
constexpr int kNotBuilt = -1;

}  // namespace

MWICCard::MWICCard() : cicCard_(std::make_unique<platform::DynamicLibrary>("CICCard.dll")) {}

MWICCard::~MWICCard() = default;

int MWICCard::DelCardCmd(char*) { return kNotBuilt; }

int MWICCard::CreateDFCmd(int, const char*, const char*, std::uint16_t, char*) { return kNotBuilt; }

int MWICCard::CreateEFCmd(const char*, const char*, const char*, int, const char*, int, int,
                          const char*, char*)
{
    return kNotBuilt;
}

int MWICCard::WriteKeyCmd(int, const char*, const char*, int, int, const char*, int, const char*,
                          char*)
{
    return kNotBuilt;
}

int MWICCard::CreateResetCmd(const char*, char*) { return kNotBuilt; }

int MWICCard::CreateEDCmd(char*) { return kNotBuilt; }
