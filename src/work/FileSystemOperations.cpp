// Path selection and creation of the card's file system.
#include "card/WDICCard.h"
#include "frame/CardWork.h"

int CardWork::SelectPath(const char*)
{
    if (!PassesChecks(kMemoryCardCheck | kReaderCheck))
        return 0;
    // The generic card object serves the selection when no card was reset.
    if (genericCard == nullptr && !PassesChecks(kCardCheck))
        return 0;
    return NotAvailable("SelectPath");
}

int CardWork::CreateDF(int, const char*, const char*, const char*, std::uint16_t)
{
    return PassesChecks(kAllChecks) ? NotAvailable("CreateDF") : 0;
}

int CardWork::CreateEF(const char*, const char*, const char*, const char*, int, const char*, int,
                       int, const char*)
{
    return PassesChecks(kAllChecks) ? NotAvailable("CreateEF") : 0;
}

int CardWork::CreateED() { return PassesChecks(kAllChecks) ? NotAvailable("CreateED") : 0; }

int CardWork::CreateResetFile(const char*)
{
    return PassesChecks(kAllChecks) ? NotAvailable("CreateResetFile") : 0;
}
