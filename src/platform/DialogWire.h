#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The text that travels between the card library and the sicard-dialog
// helper: one "key=value" line per field, UTF-8. A key may repeat (the
// entries of a list, in order). In values a backslash is written "\\", a
// line feed "\n" and a carriage return "\r", so every field stays on one line.
class DialogWire {
public:
    DialogWire() = default;
    // Reads the lines of `text`; a line without '=' is a key with an empty value.
    explicit DialogWire(std::string_view text);

    void Add(std::string_view key, std::string_view value);
    void Add(std::string_view key, int value);
    std::string Text() const;

    bool Has(std::string_view key) const;
    // The first value of `key`; empty when there is none.
    std::string Value(std::string_view key) const;
    // Every value of `key`, in order.
    std::vector<std::string> Values(std::string_view key) const;
    // The first value of `key` read as a decimal int; `fallback` when it is
    // missing or not entirely a number.
    int Number(std::string_view key, int fallback) const;

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace platform
