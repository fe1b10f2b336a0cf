// Services of the PSAM in the reader's second slot.
#include "frame/CardWork.h"

int CardWork::PSAM_External_Auth(const char*, const char*, const char*, const char*, const char*,
                                 const char*, const char*)
{
    return PassesChecks(kAllChecks) ? NotAvailable("PSAM_External_Auth") : 0;
}

int CardWork::PSAM_ReadFile(const char*, int, const char*, const char*, std::uint8_t*)
{
    return PassesChecks(kMemoryCardCheck | kReaderCheck) ? NotAvailable("PSAM_ReadFile") : 0;
}
