#include "TEICCard.h"

namespace {

// Result of a builder that wrote no command string.
constexpr int kNotBuilt = -1;

}  // namespace

TEICCard::TEICCard() : teDll_(std::make_unique<platform::DynamicLibrary>("TEdll.dll")) {}

TEICCard::~TEICCard() = default;

int TEICCard::DelCardCmd(char*) { return kNotBuilt; }

int TEICCard::CreateDFCmd(int, const char*, const char*, std::uint16_t, char*) { return kNotBuilt; }

int TEICCard::CreateEFCmd(const char*, const char*, const char*, int, const char*, int, int,
                          const char*, char*)
{
    return kNotBuilt;
}

int TEICCard::WriteKeyCmd(int, const char*, const char*, int, int, const char*, int, const char*,
                          char*)
{
    return kNotBuilt;
}

int TEICCard::CreateResetCmd(const char*, char*) { return kNotBuilt; }

int TEICCard::CreateEDCmd(char*) { return kNotBuilt; }
