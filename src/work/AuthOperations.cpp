// External authentication of the terminal to the card.
#include "frame/CardWork.h"

int CardWork::AllAuth(const char*) { return PassesChecks(kAllChecks) ? NotAvailable("AllAuth") : 0; }

int CardWork::ClearAuth(const char*)
{
    return PassesChecks(kAllChecks) ? NotAvailable("ClearAuth") : 0;
}

int CardWork::SICSEA(const char*, const char*, const char*)
{
    return PassesChecks(kAllChecks) ? NotAvailable("SICSEA") : 0;
}
