#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <utility>

#include "CardSession.h"
#include "CommandApdu.h"
#include "Response.h"

namespace sim {

using CommandHandler = std::function<Response(CardSession&, const CommandApdu&)>;
// Runs before every command; a status word other than 9000 refuses the
// command with it (a blocked application, for instance).
using CommandGuard = std::function<std::uint16_t(CardSession&, const CommandApdu&)>;

// The commands one kind of card accepts, by class and instruction. A card
// family starts from the shared sets and adds or replaces handlers, so each
// family's own commands live in their own place.
//
// Each family's command set is its own, like the card operating systems it
// models: the like-looking erase / create / write-key handlers of the
// families (MingwahCommands, TecsunCommands, WatchdataCommands) are kept
// apart on purpose, so that the engine checks the library's bytes against
// each family's rules and not against one shared guess (the shared pieces
// are FileCreation, ElementaryFiles, CardErase and WriteKeyCommand).
class CommandTable {
public:
    // `classes`: the class bytes the card knows at all.
    explicit CommandTable(std::initializer_list<std::uint8_t> classes) : classes_(classes) {}

    void AddClass(std::uint8_t cla) { classes_.insert(cla); }
    // Adds a handler, replacing any earlier one for the same command.
    void Add(std::uint8_t cla, std::uint8_t ins, CommandHandler handler);
    void SetGuard(CommandGuard guard) { guard_ = std::move(guard); }

    // Runs the command's handler. An instruction the card has under another
    // class only, or an unknown class, gets 6E00; an unknown instruction of
    // a known class 6D00.
    Response Dispatch(CardSession& session, const CommandApdu& apdu) const;

private:
    std::set<std::uint8_t> classes_;
    std::map<std::pair<std::uint8_t, std::uint8_t>, CommandHandler> handlers_;
    CommandGuard guard_;
};

}  // namespace sim
