#pragma once

#include <windows.h>

#include <vector>

#include "wdcrwv.h"

using Bytes = std::vector<unsigned char>;

// The Watchdata stand-in's primitives and reader functions, loaded from the
// test host's folder.
class Watchdata {
public:
    Watchdata();
    ~Watchdata();
    bool Loaded() const
    {
        return singleDes && tripleDes && singleMac && tripleMac && sha1 && open && close &&
               reset && transmit;
    }

    // The cipher text (empty on a refusal) and the whole 8-byte MAC block.
    Bytes SingleDes(const Bytes& key, const Bytes& data, int mode = WDCRWV_ENCRYPT) const;
    Bytes TripleDes(const Bytes& key, const Bytes& data, int mode = WDCRWV_ENCRYPT) const;
    Bytes Mac(const Bytes& key, const Bytes& iv, const Bytes& data) const;

    SingleDESFn singleDes = nullptr;
    TripleDESFn tripleDes = nullptr;
    SingleMACFn singleMac = nullptr;
    TripleMACFn tripleMac = nullptr;
    SHA1Fn sha1 = nullptr;
    CT_openFn open = nullptr;
    CT_closeFn close = nullptr;
    ICC_resetFn reset = nullptr;
    ICC_tsi_apiFn transmit = nullptr;

private:
    HMODULE module_ = nullptr;
};
