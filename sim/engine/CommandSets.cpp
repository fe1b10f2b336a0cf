/*
 * Builds each card family's command table once and hands out references to it. Every CPU card and
 * the PSAM start from the ISO table of file and security commands. User cards stack the shared
 * user commands and then their family's own; the memory card gets a separate table of classes 00
 * and 20. Each later Add replaces an earlier handler for the same class and instruction, so the
 * order of the AddTo calls decides which handler wins.
 */
#include "CommandSets.h"

#include <map>

#include "ApplicationBlock.h"
#include "CardErase.h"
#include "CretCommands.h"
#include "ExternalAuthentication.h"
#include "FileCommands.h"
#include "MemoryCardCommands.h"
#include "MingwahCommands.h"
#include "PinCommands.h"
#include "PsamCommands.h"
#include "PurseCommands.h"
#include "SecurityCommands.h"
#include "TecsunCommands.h"
#include "WatchdataCommands.h"

namespace sim {

namespace {

// Class 00 carries the ISO commands, 80 the proprietary and purse
// commands, 84 their secure-messaging forms.
CommandTable IsoCardCommands()
{
    CommandTable table{0x00, 0x80, 0x84};
    FileCommands::AddTo(table);
    SecurityCommands::AddTo(table);
    return table;
}

// User cards add external authentication, the initialisation after an
// erase, the PIN, application-block and purse commands, and their
// operating system's issuing commands.
CommandTable UserCardCommands(CardFamily family)
{
    CommandTable table = IsoCardCommands();
    ExternalAuthentication::AddTo(table);
    CardErase::AddTo(table);
    PinCommands::AddTo(table);
    ApplicationBlock::AddTo(table);
    PurseCommands::AddTo(table);
    // Any family not named below keeps the shared user commands alone.
    switch (family) {
    case CardFamily::Watchdata:
        WatchdataCommands::AddTo(table);
        break;
    case CardFamily::Mingwah:
        MingwahCommands::AddTo(table);
        break;
    case CardFamily::Cret11:
        CretCommands::AddTo(table, CretCommands::Version::Cos11);
        break;
    case CardFamily::Cret12:
        CretCommands::AddTo(table, CretCommands::Version::Cos12);
        break;
    case CardFamily::Tecsun0081:
    case CardFamily::Tecsun8649:
        TecsunCommands::AddTo(table);
        break;
    default:
        break;
    }
    return table;
}

CommandTable Build(CardFamily family)
{
    if (family == CardFamily::Memory) {
        CommandTable table{0x00, 0x20};
        MemoryCardCommands::AddTo(table);
        return table;
    }
    if (family == CardFamily::Psam) {
        CommandTable table = IsoCardCommands();
        PsamCommands::AddTo(table);
        return table;
    }
    return UserCardCommands(family);
}

}  // namespace

const CommandTable& CommandSets::For(CardFamily family)
{
    // A static local built by this lambda on first use, so every family's table is made in one
    // pass and later calls only look it up.
    static const std::map<CardFamily, CommandTable> tables = [] {
        std::map<CardFamily, CommandTable> all;
        for (CardFamily each : CardFamilies::All()) {
            all.emplace(each, Build(each));
        }
        return all;
    }();
    // at throws std::out_of_range for a family that is missing from CardFamilies::All.
    return tables.at(family);
}

}  // namespace sim
