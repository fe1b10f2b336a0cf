#pragma once

#include <string>

// One maker stand-in (lib<name>.so in the build's library folder) loaded
// with dlopen, as the card drivers load it.
class MakerLibrary {
public:
    explicit MakerLibrary(const std::string& name);  // throws when it cannot be loaded
    ~MakerLibrary();
    MakerLibrary(const MakerLibrary&) = delete;
    MakerLibrary& operator=(const MakerLibrary&) = delete;

    // The address of an exported function, typed; throws when it is missing.
    template <typename Fn>
    Fn Get(const char* name) const { return reinterpret_cast<Fn>(Require(name)); }
    // The address of a symbol, or null when the library does not export it.
    void* Symbol(const char* name) const;

private:
    void* Require(const char* name) const;

    void* handle_ = nullptr;
};
