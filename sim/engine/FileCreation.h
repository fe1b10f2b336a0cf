#pragma once

#include <cstdint>
#include <memory>

#include "CardFile.h"
#include "CardSession.h"
#include "Response.h"

namespace sim {

// Creating files on a card during issuing, with the checks every family
// shares: the directory's create condition, a finished directory, an
// identifier, DF name, short file identifier or key file that exists, and
// the space the new file takes from its directory.
class FileCreation {
public:
    // How a family accounts for space: directories inside the space of
    // their parent (Watchdata), or each directory's space holding only its
    // elementary files, the directories taken from the card's memory.
    enum class DirectorySpace { FromParent, FromCard };

    // Status words of the checks, in this order: 6982 create condition,
    // 6985 finished, 6A89 existing identifier / name / SFI / key file,
    // 6A84 not enough space. 9000 when the file may be created.
    static std::uint16_t Check(CardSession& session, const CardFile& parent,
                               const CardFile& file, DirectorySpace rule);

    // Checks, then adds the file to `parent` and marks the image changed. A
    // new directory becomes the current one; a new elementary file the
    // current file.
    static Response Create(CardSession& session, CardFile& parent,
                           std::unique_ptr<CardFile> file, DirectorySpace rule);

    // Creates the MF of a card that has none (6A89 when it has one); it
    // becomes the current directory.
    static Response CreateMf(CardSession& session, std::unique_ptr<CardFile> mf);

    // Bytes of `directory`'s space its files take (its directories too
    // under FromParent).
    static std::size_t Used(const CardFile& directory, DirectorySpace rule);
    // Bytes the directories of the whole card reserve (FromCard).
    static std::size_t ReservedByDirectories(const CardFile& mf);

    // Memory of a card for its directories under FromCard.
    static constexpr std::size_t kCardMemory = 0x10000;
};

}  // namespace sim
