// PINs, elementary files and the application block.
#include "frame/CardWork.h"

// Memory cards take their own path before the reader and card checks.
int CardWork::VeriPIN(const char*, const char*)
{
    if (!memoryCard && !PassesChecks(kReaderCheck | kCardCheck))
        return 0;
    return NotAvailable("VeriPIN");
}

int CardWork::ChangePIN(const char*, const char*)
{
    if (!memoryCard && !PassesChecks(kReaderCheck | kCardCheck))
        return 0;
    return NotAvailable("ChangePIN");
}

int CardWork::ReloadPIN(const char*, const char*)
{
    return PassesChecks(kAllChecks) ? NotAvailable("ReloadPIN") : 0;
}

int CardWork::INUnblock(int) { return NotAvailable("INUnblock"); }

int CardWork::ReadEF(int, const char*, const char*, std::uint8_t*)
{
    if (!memoryCard && !PassesChecks(kReaderCheck | kCardCheck))
        return 0;
    return NotAvailable("ReadEF");
}

int CardWork::WriteEF(int, const char*, const char*)
{
    return PassesChecks(kAllChecks) ? NotAvailable("WriteEF") : 0;
}

int CardWork::AppBlock(const char*, const char*, const char*, const char*, const char*,
                       const char*)
{
    return PassesChecks(kAllChecks) ? NotAvailable("AppBlock") : 0;
}
