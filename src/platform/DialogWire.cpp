/*
 * Encodes and decodes the key=value line format. Add appends fields in order, Text writes one
 * escaped line per field, and the text constructor splits lines and unescapes values. Lookups scan
 * the fields from the start, so Value and Number see the first field of a repeated key and Values
 * sees all of them in order.
 */
#include "DialogWire.h"

#include <charconv>

namespace platform {
namespace {

std::string Escape(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string Unescape(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash followed by n gives a line feed, by r a carriage return, and by anything
        // else that character, so a doubled backslash gives one. A backslash as the last character
        // is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

}  // namespace

DialogWire::DialogWire(std::string_view text)
{
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Empty lines, including the one after the final line feed, are skipped.
        if (line.empty())
            continue;
        // Only the first '=' splits, so "model=A=B" has key "model" and value "A=B". Keys are not
        // unescaped.
        const auto equals = line.find('=');
        if (equals == std::string_view::npos)
            fields_.emplace_back(std::string(line), std::string());
        else
            fields_.emplace_back(std::string(line.substr(0, equals)),
                                 Unescape(line.substr(equals + 1)));
    }
}

void DialogWire::Add(std::string_view key, std::string_view value)
{
    fields_.emplace_back(std::string(key), std::string(value));
}

void DialogWire::Add(std::string_view key, int value) { Add(key, std::to_string(value)); }

std::string DialogWire::Text() const
{
    std::string text;
    for (const auto& [key, value] : fields_)
        text += key + "=" + Escape(value) + "\n";
    return text;
}

bool DialogWire::Has(std::string_view key) const
{
    for (const auto& field : fields_)
        if (field.first == key)
            return true;
    return false;
}

std::string DialogWire::Value(std::string_view key) const
{
    for (const auto& field : fields_)
        if (field.first == key)
            return field.second;
    return {};
}

std::vector<std::string> DialogWire::Values(std::string_view key) const
{
    std::vector<std::string> values;
    for (const auto& field : fields_)
        if (field.first == key)
            values.push_back(field.second);
    return values;
}

int DialogWire::Number(std::string_view key, int fallback) const
{
    const std::string text = Value(key);
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    // Leading spaces, a plus sign, trailing text and values beyond int all give the fallback,
    // while "-7" gives -7.
    return text.empty() || error != std::errc() || ptr != end ? fallback : value;
}

}  // namespace platform
