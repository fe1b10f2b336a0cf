/*
 * Builds the key lists that the simulated PSAM and user cards receive from a loaded key set.
 * PsamKeys takes the master keys tagged with a one-byte PSAM index and keeps their values
 * unchanged. CardKeys takes one master key per application usage and diversifies it with the
 * card's data. The two functions keep no state, and either can be called alone.
 */
#include "SchemeKeys.h"

#include "CardImage.h"
#include "ImageError.h"
#include "KeyDerivation.h"
#include "PsamCommands.h"
#include "text/HexText.h"

std::vector<sim::CardKey> SchemeKeys::PsamKeys(const keyset::KeySet& keys)
{
    std::vector<sim::CardKey> held;
    for (const keyset::MasterKey& master : keys.masterKeys) {
        const auto index = master.attributes.find("psamIndex");
        if (index == master.attributes.end()) {
            continue;
        }
        const auto id = HexText::ToBytes(index->second);
        const auto type = sim::CardKey::TypeFromCode(master.usage);
        // Both checks raise ImageError and stop the whole list. For example, psamIndex "1A" gives
        // identifier 0x1A, while "1A2B" is two bytes and is refused.
        if (!id || id->size() != 1) {
            throw sim::ImageError("key set: the psamIndex of key " + master.usage +
                                  " must be 2 hex digits");
        }
        if (!type || sim::PsamCommands::KeyUsage(*type) == 0) {
            throw sim::ImageError("key set: no PSAM key usage holds a " + master.usage + " key");
        }
        sim::CardKey key;
        key.type = *type;
        key.id = (*id)[0];
        key.value = master.value;
        held.push_back(std::move(key));
    }
    return held;
}

std::vector<sim::CardKey> SchemeKeys::CardKeys(const keyset::KeySet& keys,
                                               const sim::Bytes& divData)
{
    std::vector<sim::CardKey> held;
    for (const char* usage : {"EXK", "DPK", "DTK", "IRK", "PUK", "STK", "DLK"}) {
        const keyset::MasterKey* master = keys.FindUsage(usage);
        if (!master) {
            continue;
        }
        sim::CardKey key;
        // The usage codes are fixed in the list above, so the type is read without a check. key.id
        // keeps whatever CardKey's default gives it.
        key.type = *sim::CardKey::TypeFromCode(usage);
        key.value = keyset::KeyDerivation::Diversify(master->value, {divData});
        held.push_back(std::move(key));
    }
    return held;
}
