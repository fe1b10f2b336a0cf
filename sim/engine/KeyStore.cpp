/*
 * Finds and writes keys in the key files of a card session's directories. Write works only on the
 * current directory's key file, and when it succeeds it marks the session changed.
 * AuthenticationKey reads that same file. Nearest walks the Parent links upward, so a matching key
 * in a nearer directory hides one of the same type higher up.
 */
#include "KeyStore.h"

#include "Response.h"

namespace sim {

std::uint16_t KeyStore::Write(CardSession& session, CardKey key)
{
    CardFile* df = session.CurrentDf();
    CardFile* keys = df ? df->KeyFile() : nullptr;
    if (!keys) {
        return sw::kFileNotFound;
    }
    // A replacement is checked against the old key's own change condition and not against the
    // file's update condition.
    if (CardKey* old = keys->FindKey(key.type, key.id)) {
        if (!session.Allows(old->change)) {
            return sw::kSecurityNotSatisfied;
        }
        *old = std::move(key);
    } else {
        if (!session.Allows(keys->updateAccess)) {
            return sw::kSecurityNotSatisfied;
        }
        // Capacity is counted only when a key is added, because a replacement leaves the number of
        // keys the same.
        if (keys->keys.size() >= keys->keyCapacity) {
            return sw::kNotEnoughSpace;
        }
        keys->keys.push_back(std::move(key));
    }
    session.MarkChanged();
    return sw::kOk;
}

CardKey* KeyStore::AuthenticationKey(CardSession& session, std::uint8_t id)
{
    CardFile* df = session.CurrentDf();
    CardFile* keys = df ? df->KeyFile() : nullptr;
    return keys ? keys->FindKey(KeyType::Exk, id) : nullptr;
}

CardKey* KeyStore::Nearest(CardSession& session, KeyType type,
                           const std::function<bool(const CardKey&)>& wanted)
{
    for (CardFile* df = session.CurrentDf(); df; df = df->Parent()) {
        if (CardFile* keys = df->KeyFile()) {
            for (CardKey& key : keys->keys) {
                if (key.type == type && wanted(key)) {
                    return &key;
                }
            }
        }
    }
    return nullptr;
}

}  // namespace sim
