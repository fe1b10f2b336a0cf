#pragma once

#include "CommandTable.h"

namespace sim {

// The commands of CRET cards (COS 1.1 and 1.2): those the cret_cos builders
// make and those the library composes itself around key installation. The
// card's transport key TK is the image's initial key (the blank-card key on
// a blank or erased card). The issuer state (card-level, kept until reset
// whatever is selected) comes from a transport-key command and is what
// erasing and creating need (6982).
// - GET CHALLENGE 80 CC 00 00 04: 4 random bytes C for the next 84 C6.
// - 84 C6 P1 00 1C || E (24) || MAC (4), Le 04: S = 3DES_TK(C || 00000000);
//   MAC = DES-MAC_S over 84 C6 P1 00 1C || E (6988); E decrypts under S to
//   10 || K || 80 00.. (6988 otherwise). P1 00 makes K the transport key,
//   P1 01 needs K = TK (6982). Both set the issuer state and answer the
//   first 4 bytes of DES-MAC_S over the 4 MAC bytes. No challenge: 6984.
// - ERASE 80 0E 00 00: the whole card, TK back to the initial key.
// - CREATE 80 E0 fid: directories (kind 00 MF, 01 DDF, 02 DF, master-key
//   identifier 1F, a 16-byte FF-padded name; COS 1.1 sizes count files,
//   1.2 sizes are bytes for the elementary files and come with room for 32
//   keys), elementary files (types 03, 05, 06, 07, 08 with their overheads),
//   the 1.1 key file (3F || count), the PIN (3A ...), the reset information
//   (2D 01 || 13 bytes) and the purse (2F ...).
// - INSTALL KEY 84 D4 01 00 Lc || E || MAC: T = 3DES_TK(the last 8-byte
//   challenge) (6984 without one); MAC = DES-MAC_T over the header and E
//   (6988); E decrypts to the key's attributes B (7 bytes), the key and
//   80 00.. (6A80 when they disagree with Lc); the key goes into the current
//   directory's key file (6A82 none, 6A84 full), replacing one of the same
//   identifier.
// - VERIFY 00 20: the PIN of the current directory or the nearest one
//   above, whatever P2 says.
class CretCommands {
public:
    enum class Version { Cos11, Cos12 };

    static void AddTo(CommandTable& table, Version version);

    // The key every CRET card's transport key starts as.
    static const Bytes& InitialKey();
};

}  // namespace sim
