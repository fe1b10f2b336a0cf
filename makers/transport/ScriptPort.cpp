/*
 * Plays back a script for each slot. Open loads each configured slot's file: the first line is the
 * ATR, then each line is a status word with optional data. A slot with no path or no file is
 * empty. Reset powers the slot and returns the ATR. Transmit appends each command as hex to the
 * slot's record file and returns the next scripted answer in order, with its status word as the
 * result. PowerOff unpowers the slot.
 */
#include "ScriptPort.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace transport {

namespace {

// Odd length or a non-hex digit fails; bytes is cleared first, so an empty text gives no bytes and
// succeeds.
bool ParseHex(const std::string& text, std::vector<std::uint8_t>& bytes)
{
    if (text.size() % 2 != 0)
        return false;
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
            return false;
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    }
    return true;
}

// Two uppercase digits per byte, for example {0x0A, 0xFF} gives "0AFF".
std::string ToHex(const std::uint8_t* bytes, std::size_t length)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (std::size_t i = 0; i < length; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0x0F];
    }
    return hex;
}

}  // namespace

bool ScriptPort::Load(const std::string& scriptPath, SlotScript& script, std::string& error)
{
    // A missing or unreadable script is not an error: the slot simply has no card.
    std::ifstream in(scriptPath);
    if (!in) {
        script.present = false;  // no script: an empty slot
        return true;
    }
    script.present = true;
    bool haveAtr = false;
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        std::istringstream fields(line);
        std::string first;
        std::string data;
        // Blank lines and lines whose first field starts with '#' are skipped, and they still
        // count toward the line number.
        if (!(fields >> first) || first[0] == '#')
            continue;
        fields >> data;
        std::string rest;
        const std::string where = scriptPath + " line " + std::to_string(lineNumber);
        if (fields >> rest) {
            error = where + ": more than a status word and data";
            return false;
        }
        if (!haveAtr) {
            // The first remaining line must be the ATR alone, at least one byte.
            if (!ParseHex(first, script.atr) || script.atr.empty() || !data.empty()) {
                error = where + ": the answer to reset must be hex bytes";
                return false;
            }
            haveAtr = true;
            continue;
        }
        Answer answer;
        std::vector<std::uint8_t> status;
        // "9000 6F10" gives status 0x9000 with data 6F 10, and "9000" alone gives empty data. Data
        // longer than 256 bytes is refused.
        if (first.size() != 4 || !ParseHex(first, status) || !ParseHex(data, answer.data) ||
            answer.data.size() > 256) {
            error = where + ": an answer is a status word of 4 hex digits and hex data";
            return false;
        }
        answer.status = status[0] << 8 | status[1];
        script.answers.push_back(std::move(answer));
    }
    if (!haveAtr) {
        error = scriptPath + ": no answer to reset";
        return false;
    }
    // The record file is emptied only after the whole script has parsed; Open sets recordPath
    // before calling Load.
    std::ofstream(script.recordPath, std::ios::trunc);
    return true;
}

std::unique_ptr<ScriptPort> ScriptPort::Open(const PortConfig& config)
{
    std::unique_ptr<ScriptPort> port(new ScriptPort());
    const std::string* paths[2] = {&config.scriptUser, &config.scriptPsam};
    const std::string* records[2] = {&config.scriptUserSent, &config.scriptPsamSent};
    for (int i = 0; i < 2; ++i) {
        SlotScript& slot = port->slots_[i];
        if (paths[i]->empty())
            continue;
        // Without a configured record path, the script's path plus ".sent" is used.
        slot.recordPath = records[i]->empty() ? *paths[i] + ".sent" : *records[i];
        std::string error;
        if (!Load(*paths[i], slot, error)) {
            Warn("the script of " + config.port + " is not usable: " + error);
            return nullptr;
        }
    }
    return port;
}

int ScriptPort::Present(Slot slot) { return State(slot).present ? kOk : kNoCard; }

int ScriptPort::Reset(Slot slot, std::vector<std::uint8_t>& atr)
{
    SlotScript& script = State(slot);
    if (!script.present)
        return kNoCard;
    script.powered = true;
    atr = script.atr;
    return kOk;
}

int ScriptPort::Transmit(Slot slot, const std::uint8_t* apdu, std::size_t length,
                         std::vector<std::uint8_t>& response)
{
    SlotScript& script = State(slot);
    response.clear();
    if (!script.present)
        return kNoCard;
    if (!script.powered)
        return kFailure;
    // The command is recorded even when no scripted answers remain.
    std::ofstream(script.recordPath, std::ios::app) << ToHex(apdu, length) << '\n';
    // Once the script is used up, each command gets kOk with an empty response.
    if (script.answers.empty())
        return kOk;
    Answer answer = std::move(script.answers.front());
    script.answers.pop_front();
    response = std::move(answer.data);
    return answer.status;
}

void ScriptPort::PowerOff(Slot slot) { State(slot).powered = false; }

}  // namespace transport
