/*
 * Keeps a Card tied to its image file: the image is loaded at construction and each APDU goes to
 * the card. After a command that changed the card, the image is saved and the file's identity
 * noted again, unless the keeping is MemoryOnly. When saving throws, the card is rebuilt from the
 * file, 6581 is answered and the error text stays in lastError_.
 */
#include "StoredCard.h"

#include "ImageError.h"
#include "ImageStore.h"

namespace sim {

StoredCard::StoredCard(std::string path, Keeping keeping)
    : path_(std::move(path)),
      card_(std::make_unique<Card>(ImageStore::Load(path_))),
      keeping_(keeping)
{
    RememberFile();
}

void StoredCard::RememberFile()
{
    if (const auto identity = storage::FileIdentity::Of(path_)) {
        identity_ = *identity;
    }
}

bool StoredCard::StillInPlace() const
{
    if (keeping_ == Keeping::MemoryOnly) {
        return true;
    }
    const auto identity = storage::FileIdentity::Of(path_);
    // The path must still give an identity and SameFile must accept it; FileUnchanged below
    // demands full equality of the identity instead.
    return identity && identity->SameFile(identity_);
}

bool StoredCard::FileUnchanged() const
{
    const auto identity = storage::FileIdentity::Of(path_);
    return identity && *identity == identity_;
}

std::optional<Response> StoredCard::Transmit(const Bytes& apdu)
{
    lastError_.clear();
    auto response = card_->Process(apdu);
    if (!response || !card_->TakeChanged() || keeping_ == Keeping::MemoryOnly) {
        return response;
    }
    try {
        ImageStore::Save(path_, card_->Image());
        RememberFile();
        return response;
    } catch (const ImageError& e) {
        lastError_ = e.what();
    }
    // The change did not reach the disk: go back to what is there, so the
    // card never answers from data it has not kept.
    try {
        // PowerOn brings the reloaded card up so it can keep answering; if the reload throws, the
        // old card with its unsaved change is powered off instead, and either way the command
        // answers 6581.
        card_ = std::make_unique<Card>(ImageStore::Load(path_));
        card_->PowerOn();
        RememberFile();
    } catch (const ImageError&) {
        card_->PowerOff();
    }
    return Response::Status(sw::kMemoryFailure);
}

}  // namespace sim
