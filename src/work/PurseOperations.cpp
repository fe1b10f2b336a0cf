// Purse balance, load and purchase.
#include "frame/CardWork.h"

int CardWork::GetBalance(const char*, char*)
{
    return PassesChecks(kAllChecks) ? NotAvailable("GetBalance") : 0;
}

int CardWork::AccountLoad(const char*, const char*, const char*, const char*, const char*, char*,
                          char*, char*, char*)
{
    return PassesChecks(kAllChecks) ? NotAvailable("AccountLoad") : 0;
}

int CardWork::Consume(const char*, const char*, const char*, const char*, const char*,
                      const char*, char*, char*, char*, char*)
{
    return PassesChecks(kAllChecks) ? NotAvailable("Consume") : 0;
}
