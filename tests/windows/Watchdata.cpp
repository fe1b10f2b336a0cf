/*
 * Loads WDCRWV.dll from the program folder and resolves its exports into the public function
 * pointers, which stay null when the DLL or a name is missing. The wrappers turn the raw buffer
 * calls into Bytes but call through the pointers unchecked, so callers test Loaded first. The
 * module is freed in the destructor, so the pointers are valid only while the object lives.
 */
#include "Watchdata.h"

#include "CardDll.h"

namespace {

template <typename Fn>
Fn Lookup(HMODULE module, const char* name)
{
    // A missing name gives null; the detour through void* turns the FARPROC into the wanted
    // function type.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

Watchdata::Watchdata()
{
    module_ = LoadLibraryA((ProgramFolder() + "WDCRWV.dll").c_str());
    if (module_ == nullptr)
        return;
    singleDes = Lookup<SingleDESFn>(module_, "SingleDES");
    tripleDes = Lookup<TripleDESFn>(module_, "TripleDES");
    singleMac = Lookup<SingleMACFn>(module_, "SingleMAC");
    tripleMac = Lookup<TripleMACFn>(module_, "TripleMAC");
    sha1 = Lookup<SHA1Fn>(module_, "SHA1");
    open = Lookup<CT_openFn>(module_, "CT_open");
    close = Lookup<CT_closeFn>(module_, "CT_close");
    reset = Lookup<ICC_resetFn>(module_, "ICC_reset");
    transmit = Lookup<ICC_tsi_apiFn>(module_, "ICC_tsi_api");
}

Watchdata::~Watchdata()
{
    if (module_ != nullptr)
        FreeLibrary(module_);
}

Bytes Watchdata::SingleDes(const Bytes& key, const Bytes& data, int mode) const
{
    // The output has room for one 8-byte block beyond the input; the primitive returns the count
    // written, and zero or a negative count empties the result (13 bytes in gives a 21-byte
    // buffer, cut to 16 if 16 are written).
    Bytes out(data.size() + 8);
    const int written = singleDes(mode, key.data(), static_cast<int>(data.size()), data.data(), out.data());
    out.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return out;
}

Bytes Watchdata::TripleDes(const Bytes& key, const Bytes& data, int mode) const
{
    Bytes out(data.size() + 8);
    const int written = tripleDes(mode, key.data(), static_cast<int>(data.size()), data.data(), out.data());
    out.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return out;
}

Bytes Watchdata::Mac(const Bytes& key, const Bytes& iv, const Bytes& data) const
{
    Bytes mac(8);
    const auto run = key.size() == 8 ? singleMac : tripleMac;
    // Any nonzero return is taken as failure and yields an empty MAC.
    if (run(key.data(), iv.data(), static_cast<int>(data.size()), data.data(), mac.data()) != 0)
        return {};
    return mac;
}
