// Opening and closing the port, resetting the card, reader settings.
#include "frame/CardWork.h"

int CardWork::OpenPort() { return NotAvailable("OpenPort"); }

int CardWork::ClosePort() { return NotAvailable("ClosePort"); }

int CardWork::ReaderReset(std::uint8_t*, std::uint8_t*) { return NotAvailable("ReaderReset"); }

int CardWork::ReaderSet() { return NotAvailable("ReaderSet"); }

int CardWork::GetResetInfo(const char*, char*)
{
    if (!PassesChecks(kAllChecks))
        return 0;
    return NotAvailable("GetResetInfo");
}
