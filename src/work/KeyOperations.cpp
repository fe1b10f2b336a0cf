// Card initialisation, key loading, issuing keys and master-key insertion.
#include "frame/CardWork.h"

int CardWork::InitCard(const char*)
{
    return PassesChecks(kAllChecks) ? NotAvailable("InitCard") : 0;
}

int CardWork::ClearCard() { return PassesChecks(kAllChecks) ? NotAvailable("ClearCard") : 0; }

int CardWork::LoadKey(int, const char*, const char*, int, int, const char*, int, char*)
{
    return PassesChecks(kAllChecks) ? NotAvailable("LoadKey") : 0;
}

int CardWork::CreatPubKey(const char*, const char*, char*) { return NotAvailable("CreatPubKey"); }

int CardWork::InsertMKey(const std::uint8_t*, const std::uint8_t*)
{
    return NotAvailable("InsertMKey");
}
