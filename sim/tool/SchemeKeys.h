#pragma once

#include <string>
#include <vector>

#include "CardKey.h"
#include "KeySet.h"

// The scheme's keys as the simulated devices hold them, from the key set:
// the PSAM holds master keys, a user card their diversified form.
class SchemeKeys {
public:
    // The master keys the PSAM holds: every master key with a "psamIndex"
    // attribute (2 hex digits), under that identifier and its usage's kind.
    // Throws sim::ImageError for an attribute that is not one byte or a
    // usage no PSAM key usage names.
    static std::vector<sim::CardKey> PsamKeys(const keyset::KeySet& keys);
    // A user card's application keys: the first master key of each usage
    // (EXK, DPK, DTK, IRK, PUK, STK, DLK) the set has, diversified once
    // with the card's 8-byte diversification data, as the security module
    // hands them out for that card.
    static std::vector<sim::CardKey> CardKeys(const keyset::KeySet& keys,
                                              const sim::Bytes& divData);
};
