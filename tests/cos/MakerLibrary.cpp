/*
 * Opens lib<name>.so from SICARD_LIB_DIR for the object's lifetime and looks up exports, with
 * Require throwing where Symbol would return null.
 */
#include "MakerLibrary.h"

#include <dlfcn.h>

#include <stdexcept>

MakerLibrary::MakerLibrary(const std::string& name)
{
    const std::string path = std::string(SICARD_LIB_DIR) + "/lib" + name + ".so";
    // RTLD_NOW makes unresolved symbols fail here, and RTLD_LOCAL keeps its exports from resolving
    // symbols of libraries loaded later.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr)
        throw std::runtime_error("cannot load " + path + ": " + dlerror());
}

MakerLibrary::~MakerLibrary()
{
    if (handle_ != nullptr)
        dlclose(handle_);
}

void* MakerLibrary::Symbol(const char* name) const
{
    return dlsym(handle_, name);
}

void* MakerLibrary::Require(const char* name) const
{
    void* address = Symbol(name);
    if (address == nullptr)
        throw std::runtime_error(std::string("missing export ") + name);
    return address;
}
