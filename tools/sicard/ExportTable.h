#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

class CardLibrary;

// The card library's 36 functions as the sicard tool calls them: each with
// the kinds of its arguments and a typed call. Argument kinds:
//   i  int (decimal, or hex with 0x)
//   s  text in ("NULL" passes a null pointer)
//   o  text out (a zeroed buffer, printed after the call)
//   m  text in and out (the given text in a larger buffer, printed after)
//   b  bytes out (printed as hex after the call, as many as the length argument says)
//   x  16 raw bytes in, given as 32 hex digits
//   a  answer to reset out (its length byte and bytes, printed as hex)
class ExportTable {
public:
    // The values of one call, converted from the command line.
    class Arguments {
    public:
        int Int(std::size_t i) const { return ints_[i]; }
        const char* Text(std::size_t i) const;
        char* Out(std::size_t i) { return outs_[i].data(); }
        unsigned char* Bytes(std::size_t i) { return bytes_[i].data(); }

    private:
        friend class ExportTable;
        std::vector<int> ints_;
        std::vector<std::string> texts_;
        std::vector<bool> nulls_;
        std::vector<std::array<char, 512>> outs_;
        std::vector<std::array<unsigned char, 512>> bytes_;
    };

    struct Export {
        const char* name;
        const char* kinds;
        const char* names;  // the arguments' names in the header, space-separated
        std::function<int(const CardLibrary&, Arguments&)> call;
    };

    static const std::vector<Export>& All();
    static const Export* Find(const std::string& name);
    static std::vector<std::string> Names(const Export& entry);
    // A kind letter in words, e.g. "text out" for 'o'.
    static const char* KindText(char kind);
    // The arguments as name:kind, e.g. "serial:s resetInfoOut:o".
    static std::string Signature(const Export& entry);

    // Converts the command-line values, calls the function and prints the
    // result and, when it succeeded, every output labelled with its name.
    // Returns the function's result, or -1 when the values did not fit its
    // arguments (nothing is called then).
    static int Call(const CardLibrary& library, const Export& entry,
                    const std::vector<std::string>& values, std::FILE* out);

private:
    // False, after saying why, when the number of values does not fit the
    // function's arguments or the library does not export it.
    static bool CanCall(const CardLibrary& library, const Export& entry, std::size_t given);
    // The values as the function's arguments; false, after saying which
    // value does not fit its kind.
    static bool Convert(const Export& entry, const std::vector<std::string>& values,
                        Arguments& a);
    static bool ConvertOne(const Export& entry, const std::string& name, std::size_t i,
                           const std::string& value, Arguments& a);
    // Every output of a call that succeeded, labelled with its name.
    static void PrintOutputs(const Export& entry, const std::vector<std::string>& values,
                             const Arguments& a, std::FILE* out);
};
