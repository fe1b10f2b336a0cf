/*
 * Session state of a powered card: Reset returns to the MF with no current file and clears
 * security, challenge, purse and PSAM state.
 */
#include "CardSession.h"

namespace sim {

void CardSession::Reset()
{
    currentDf_ = image_.mf.get();
    currentEf_ = nullptr;
    securityState_ = 0;
    challenge_.clear();
    codePresented_ = false;
    erased_ = false;
    issuer_ = false;
    purse_.Clear();
    psam_.Clear();
}

void CardSession::SelectDf(CardFile* df)
{
    // Reselecting the current DF keeps the security state; any other DF, even a child, resets it
    // to 0.
    if (df != currentDf_) {
        securityState_ = 0;
        purse_.Clear();
    }
    currentDf_ = df;
    currentEf_ = nullptr;
}

void CardSession::SelectEf(CardFile* ef)
{
    currentEf_ = ef;
}

}  // namespace sim
