#pragma once

#include <string>

// libTolvarICCard.so loaded at run time, as a host application loads it.
class CardLibrary {
public:
    // Loads the library at `path`; Loaded() tells whether that worked and Error() why not.
    explicit CardLibrary(const std::string& path);
    ~CardLibrary();
    CardLibrary(const CardLibrary&) = delete;
    CardLibrary& operator=(const CardLibrary&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    const std::string& Error() const { return error_; }

    template <typename Fn>
    Fn Get(const char* name) const { return reinterpret_cast<Fn>(Symbol(name)); }
    void* Symbol(const char* name) const;

    // Where the library is looked for when no path is given: the build
    // tree's lib folder beside this program's folder, then the installed
    // library folder relative to this program, else the run-time library
    // name through the system's search.
    static std::string DefaultPath();

private:
    void* handle_ = nullptr;
    std::string error_;
};
