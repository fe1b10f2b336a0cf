#pragma once

#include <cstdint>
#include <memory>

#include "CardFile.h"
#include "CardSession.h"
#include "Response.h"

namespace sim {

// Creating files on a card during issuing, with the checks every family
// shares: the directory's create condition (waived while the directory is
// under construction), an identifier, DF name, short file identifier or key
// file that exists, and the room the new file takes.
class FileCreation {
public:
    // How a family accounts for room:
    // - FromParent: a directory's space holds its elementary files and its
    //   directories with their whole spaces (Watchdata, Mingwah);
    // - FromCard: a directory's space holds its elementary files only; the
    //   directories' spaces come from the card's memory (TECSUN, CRET 1.2);
    // - FileCount: a directory's space is the number of files it holds,
    //   a directory counting as one file of its parent (CRET 1.1).
    enum class Room { FromParent, FromCard, FileCount };

    // Status words of the checks, in this order: 6982 create condition,
    // 6A89 existing identifier / name / SFI / key file, 6A84 no room.
    // 9000 when the file may be created.
    static std::uint16_t Check(CardSession& session, const CardFile& parent, const CardFile& file,
                               Room rule);

    // Checks, then adds the file to `parent` and marks the image changed. A
    // new directory becomes the current one; a new elementary file the
    // current file.
    static Response Create(CardSession& session, CardFile& parent,
                           std::unique_ptr<CardFile> file, Room rule);

    // Creates the MF of a card that has none (6A89 when it has one); it
    // becomes the current directory.
    static Response CreateMf(CardSession& session, std::unique_ptr<CardFile> mf);

    // Room in `directory` its files take under `rule`.
    static std::size_t Used(const CardFile& directory, Room rule);
    // Bytes the directories of the whole card reserve (FromCard).
    static std::size_t ReservedByDirectories(const CardFile& mf);

    // Memory of a card for its directories under FromCard.
    static constexpr std::size_t kCardMemory = 0x10000;
};

}  // namespace sim
