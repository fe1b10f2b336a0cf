#pragma once

// The number a maker's library takes for a port name: the fourth character
// of the name as a digit ("COM3" gives 3, "USB2" gives 2). Names shorter
// than four characters (or null) give -1, which no maker library accepts.
class PortNumber {
public:
    static int FromName(const char* portName);
};
