#pragma once

// Marks a maker function as exported from its stand-in library; everything
// else in a stand-in stays hidden (on Windows: out of the DLL's export
// table, which holds the marked C functions only).
#ifdef _WIN32
#define SICARD_MAKER_EXPORT extern "C" __declspec(dllexport)
#else
#define SICARD_MAKER_EXPORT extern "C" __attribute__((visibility("default")))
#endif
