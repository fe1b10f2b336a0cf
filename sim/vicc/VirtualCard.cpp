/*
 * Ties a card image file to vpcd's control codes and commands. card_ holds the loaded StoredCard
 * and is replaced only at power-on or reset. That happens when StoredCard reports its file no
 * longer in place and a file exists at the path; a failed load keeps the previous card. Each power
 * change clears t0_'s waiting answer, and every command reaches the card through t0_.
 */
#include "VirtualCard.h"

#include <sys/stat.h>

#include <iostream>

#include "ImageError.h"

namespace {

constexpr std::uint8_t kPowerOff = 0;
constexpr std::uint8_t kPowerOn = 1;
constexpr std::uint8_t kReset = 2;

}  // namespace

VirtualCard::VirtualCard(std::string path, bool t0)
    : path_(std::move(path)), card_(std::make_unique<sim::StoredCard>(path_)), t0_(t0)
{
}

bool VirtualCard::Inserted() const
{
    struct stat info {};
    return ::stat(path_.c_str(), &info) == 0;
}

void VirtualCard::ReloadIfReplaced()
{
    // When the file is gone, nothing is loaded and the previous card keeps answering.
    if (!card_->StillInPlace() && Inserted()) {
        try {
            card_ = std::make_unique<sim::StoredCard>(path_);
            std::cerr << "sicard-vicc: loaded the new card in " << path_ << "\n";
        } catch (const sim::ImageError& e) {
            std::cerr << "sicard-vicc: keeping the previous card: " << e.what() << "\n";
        }
    }
}

void VirtualCard::PowerOn()
{
    ReloadIfReplaced();
    t0_.Clear();
    card_->PowerOn();
}

void VirtualCard::Control(std::uint8_t code)
{
    switch (code) {
    case kPowerOff:
        t0_.Clear();
        card_->PowerOff();
        break;
    case kPowerOn:
    case kReset:
        PowerOn();
        break;
    default:
        break;
    }
}

sim::Bytes VirtualCard::Atr() const
{
    return card_->Current().Image().atr;
}

sim::Bytes VirtualCard::Command(const sim::Bytes& apdu)
{
    return t0_.Answer(apdu, [this](const sim::Bytes& command) {
        auto response = card_->Transmit(command);
        // LastError is logged only alongside a memory-failure status, and only when it has text.
        if (response && response->sw == sim::sw::kMemoryFailure && !card_->LastError().empty()) {
            std::cerr << "sicard-vicc: the card could not keep its data: " << card_->LastError()
                      << "\n";
        }
        return response;
    });
}
