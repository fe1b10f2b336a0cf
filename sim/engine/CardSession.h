#pragma once

#include <cstdint>

#include "AccessCondition.h"
#include "CardImage.h"
#include "CommandApdu.h"
#include "PsamState.h"
#include "PurseTransaction.h"

namespace sim {

// What a card holds only while powered: the current directory and file,
// the security state, the last challenge, a memory card's presented code;
// and the flag that tells the owner to write the image back.
class CardSession {
public:
    explicit CardSession(CardImage& image) : image_(image) {}

    CardImage& Image() { return image_; }

    // Back to the state after power-up: the MF current, nothing verified.
    void Reset();

    CardFile* CurrentDf() const { return currentDf_; }
    CardFile* CurrentEf() const { return currentEf_; }
    // Selecting another directory clears the security state and ends a
    // purse transaction; selecting a file keeps the directory and its state.
    void SelectDf(CardFile* df);
    void SelectEf(CardFile* ef);

    // One security-state register (0..15) for the current directory.
    std::uint8_t SecurityState() const { return securityState_; }
    void SetSecurityState(std::uint8_t state) { securityState_ = state & 0x0F; }
    bool Allows(AccessCondition condition) const { return condition.AllowedAt(securityState_); }

    const Bytes& Challenge() const { return challenge_; }
    void SetChallenge(Bytes challenge) { challenge_ = std::move(challenge); }

    // The issuer's card-level right to erase and create (CRET cards: set by
    // a transport-key command, kept until reset whatever is selected).
    void SetIssuer(bool issuer) { issuer_ = issuer; }
    bool Issuer() const { return issuer_; }

    // Set by an erase, taken by the initialisation that must follow it.
    void SetErased(bool erased) { erased_ = erased; }
    bool Erased() const { return erased_; }

    bool CodePresented() const { return codePresented_; }
    void SetCodePresented(bool presented) { codePresented_ = presented; }

    // The purse transaction under way (user cards) and the PSAM's working
    // state; both start afresh at reset.
    PurseTransaction& Purse() { return purse_; }
    PsamState& Psam() { return psam_; }

    // Commands that change non-volatile data mark it; the owner takes the mark.
    void MarkChanged() { changed_ = true; }
    bool TakeChanged()
    {
        const bool changed = changed_;
        changed_ = false;
        return changed;
    }

private:
    CardImage& image_;
    CardFile* currentDf_ = nullptr;
    CardFile* currentEf_ = nullptr;
    std::uint8_t securityState_ = 0;
    Bytes challenge_;
    bool codePresented_ = false;
    bool erased_ = false;
    bool issuer_ = false;
    bool changed_ = false;
    PurseTransaction purse_;
    PsamState psam_;
};

}  // namespace sim
