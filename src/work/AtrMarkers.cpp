#include "AtrMarkers.h"

#include <initializer_list>

#include "card/ICCard.h"

namespace {

struct VersionMarker {
    const char* marker;
    const char* version;
};

struct Rule {
    std::initializer_list<const char*> markers;
    std::uint16_t cardType;
    // The version text: `version` when set, else that of the first version
    // marker found in the answer, else none.
    const char* version;
    std::initializer_list<VersionMarker> versionMarkers;
};

// In the order they are tried. A marker may straddle two bytes of the answer.
// "312E31" and "312E32" are the ASCII texts "1.1" and "1.2".
const Rule kRules[] = {
    {{"5744", "8693"}, kCardWatchdata, "2.9", {}},
    {{"0081"}, kCardTecsun, "1.3", {}},
    {{"8643", "3B600000"}, kCardCret, nullptr, {{"312E31", "1.1"}, {"312E32", "1.2"}}},
    {{"8649"}, kCardTecsun, "1.3", {}},
    {{"8638"}, kCardMingwah, "1.5", {}},
};

bool Contains(std::string_view text, const char* marker)
{
    return text.find(marker) != std::string_view::npos;
}

}  // namespace

std::optional<AtrMarkers::Match> AtrMarkers::Identify(std::string_view atrHex)
{
    for (const Rule& rule : kRules) {
        bool matches = false;
        for (const char* marker : rule.markers)
            matches = matches || Contains(atrHex, marker);
        if (!matches)
            continue;
        Match match{rule.cardType, rule.version != nullptr ? rule.version : ""};
        for (const VersionMarker& candidate : rule.versionMarkers) {
            if (match.version.empty() && Contains(atrHex, candidate.marker))
                match.version = candidate.version;
        }
        return match;
    }
    return std::nullopt;
}
