#pragma once

#include "platform/DialogWire.h"

// The helper's side of the pipes: the request arrives on standard input;
// "shown=1" goes out as soon as a window is on the screen, and the answer,
// closed by "end=1", when the operator has answered. A helper that ends
// after "shown" but before "end" is taken as Cancel by the library.
class Channel {
public:
    // Moves the answer off standard output onto a descriptor that programs
    // the toolkit may start do not inherit, so that none of them can keep
    // the library waiting after the helper ended.
    static void Keep();
    static platform::DialogWire ReadRequest();
    static void Shown();
    static void Answer(const platform::DialogWire& fields);
};
