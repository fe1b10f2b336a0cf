#include "CommandSets.h"

#include <map>

#include "FileCommands.h"
#include "MemoryCardCommands.h"
#include "SecurityCommands.h"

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

CommandTable Build(CardFamily family)
{
    if (family == CardFamily::Memory) {
        CommandTable table{0x00, 0x20};
        MemoryCardCommands::AddTo(table);
        return table;
    }
    return IsoCardCommands();
}

}  // namespace

const CommandTable& CommandSets::For(CardFamily family)
{
    static const std::map<CardFamily, CommandTable> tables = [] {
        std::map<CardFamily, CommandTable> all;
        for (CardFamily each : CardFamilies::All()) {
            all.emplace(each, Build(each));
        }
        return all;
    }();
    return tables.at(family);
}

}  // namespace sim
