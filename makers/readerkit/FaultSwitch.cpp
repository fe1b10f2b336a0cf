/*
 * Reports whether a test fault is named in SICARD_READER_FAULT, rereading the variable at each
 * call; items must match exactly, spaces included, and an unset variable switches nothing on.
 */
#include "FaultSwitch.h"

#include <cstdlib>
#include <sstream>

namespace readerkit {
namespace {

std::string Faults()
{
    const char* value = std::getenv("SICARD_READER_FAULT");
    return value != nullptr ? value : "";
}

}  // namespace

bool FaultSwitch::Active(const std::string& fault)
{
    std::stringstream items(Faults());
    std::string item;
    while (std::getline(items, item, ','))
        if (item == fault)
            return true;
    return false;
}

}  // namespace readerkit
