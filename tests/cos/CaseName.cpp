/*
 * Copies a name, turning each byte that isalnum rejects into '_'; the length stays the same.
 */
#include "CaseName.h"

#include <cctype>

std::string CaseName::Of(const std::string& name)
{
    std::string text;
    for (char ch : name)
        text += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return text;
}
