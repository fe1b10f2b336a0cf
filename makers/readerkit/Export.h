#pragma once

// Marks a maker function as exported from its stand-in library; everything
// else in a stand-in stays hidden.
#define SICARD_MAKER_EXPORT extern "C" __attribute__((visibility("default")))
