/*
 * Reads a maker's port number from the fourth character of a port name.
 */
#include "PortNumber.h"

#include <cstring>

int PortNumber::FromName(const char* portName)
{
    if (portName == nullptr || strnlen(portName, 4) < 4)
        return -1;
    return portName[3] - '0';
}
