#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "CardFile.h"
#include "CardImage.h"
#include "CardSession.h"
#include "FileCreation.h"
#include "Response.h"

namespace sim {

// How a family's CREATE FILE sizes its elementary files.
struct FileShapeRules {
    // Record files' two size bytes: record count then length, or (TECSUN)
    // length then count.
    bool recordLengthFirst = false;
    // Variable-record files: bytes of the space not for records, and bytes
    // each record takes beyond its data.
    std::size_t variableHeader = 1;
    std::size_t variablePerRecord = 0;
    // Key files: the size is a header plus `keySlot` bytes a key, or (when
    // `keyCountFirst`) the number of keys then `keySlot` as two bytes.
    std::size_t keyHeader = 5;
    std::size_t keySlot = 23;
    bool keyCountFirst = false;
};

// The elementary files the issuing commands of the Watchdata, Mingwah and
// TECSUN cards create by their type bytes, and the reset-information and
// purse files every family has.
class ElementaryFiles {
public:
    static constexpr std::uint8_t kBinary = 0x28;
    static constexpr std::uint8_t kLinear = 0x2A;
    static constexpr std::uint8_t kVariable = 0x2C;
    static constexpr std::uint8_t kResetInfo = 0x2D;
    static constexpr std::uint8_t kCyclic = 0x2E;
    static constexpr std::uint8_t kPurse = 0x2F;
    static constexpr std::uint8_t kKeys = 0x3F;

    static constexpr std::size_t kResetInfoBytes = 13;
    static constexpr std::size_t kPurseBytes = 11;

    // A binary, linear, cyclic, variable-record or key file of that type
    // byte and size (access conditions free, no SFI, for the caller to
    // set); null when the type is another or the size does not fit it.
    static std::unique_ptr<CardFile> Make(std::uint16_t id, std::uint8_t type, std::size_t size,
                                          const FileShapeRules& rules);
    // The reset-information file: its 13 bytes, never updated.
    static std::unique_ptr<CardFile> ResetInformation(std::uint16_t id, const Bytes& info);
    // The purse: balance 4, online counter 2, offline counter 2, overdraft
    // limit 3, all zero; changed by the purse commands only.
    static std::unique_ptr<CardFile> Purse(std::uint16_t id);

    // A reset-information file written into the MF: its last 6 bytes become
    // the card's serial number, and its answer to reset the family's answer
    // with that serial from the next reset on. False (nothing changed) when
    // that serial would make the answer read as another family.
    static bool TakeResetInformation(CardImage& image, const Bytes& info);
    // Whether TakeResetInformation would take it (checked before creating).
    static bool ResetInformationFits(const CardImage& image, const Bytes& info);
    // Creates a file made by ResetInformation in `parent`; in the MF it
    // then feeds the answer to reset (6A80 and nothing created when its
    // serial does not fit).
    static Response CreateResetInformation(CardSession& session, CardFile& parent,
                                           std::unique_ptr<CardFile> file,
                                           FileCreation::Room rule);
};

}  // namespace sim
