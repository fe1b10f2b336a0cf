/*
 * Sets up a throwaway world for reader tests by pointing environment variables at files in a
 * temporary folder; each setting is a ScopedEnv held in env_ for as long as the object lives. A
 * card is a JSON image file at ports/<port>/user.json or psam.json, made by CardFactory and
 * written by ImageStore, so inserting or removing a card means creating or deleting that file.
 * Messages, traces and the settings file are reread from disk on every call, so they reflect
 * whatever the library has written so far.
 */
#include "ReaderWorld.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ImageStore.h"
#include "text/HexText.h"

ReaderWorld::ReaderWorld()
{
    Set("SICARD_SIM_DIR", dir_.File("ports"));
    Set("SICARD_INI", IniPath());
    Set("SICARD_MESSAGE_LOG", dir_.File("messages.log"));
    Set("SICARD_READER_TRACE", TracePath());
    Set("SICARD_TRACE", CommandTracePath());
    Set("SICARD_TRANSPORT", "sim");
    Set("SICARD_READER_FAULT", std::nullopt);
    Set("SICARD_SIM_REMOVE_AFTER", std::nullopt);
    // A driver path already set by the caller's environment is left alone; otherwise the build's
    // library folder is used.
    if (std::getenv("SICARD_DRIVER_PATH") == nullptr)
        Set("SICARD_DRIVER_PATH", std::string(SICARD_LIB_DIR));
    // The ports folder exists from the start, even before any card is inserted.
    std::filesystem::create_directories(dir_.File("ports"));
}

void ReaderWorld::Set(const std::string& name, const std::optional<std::string>& value)
{
    env_.push_back(std::make_unique<ScopedEnv>(name, value));
}

std::string ReaderWorld::PortFolder(const std::string& port) const
{
    return (dir_.Path() / "ports" / port).string();
}

std::string ReaderWorld::SlotFile(const std::string& port, bool psam) const
{
    return PortFolder(port) + (psam ? "/psam.json" : "/user.json");
}

void ReaderWorld::Insert(const std::string& port, bool psam, const sim::NewCardOptions& options)
{
    // The port folder is created on demand, so any port name can be used without preparing it
    // first.
    std::filesystem::create_directories(PortFolder(port));
    sim::ImageStore::Save(SlotFile(port, psam), sim::CardFactory::Create(options));
}

void ReaderWorld::Insert(const std::string& port, bool psam, sim::CardFamily family)
{
    sim::NewCardOptions options;
    options.family = family;
    Insert(port, psam, options);
}

void ReaderWorld::InsertWithAtr(const std::string& port, sim::CardFamily family,
                                const std::string& atrHex)
{
    sim::NewCardOptions options;
    options.family = family;
    options.atr = *HexText::ToBytes(atrHex);
    Insert(port, false, options);
}

void ReaderWorld::Remove(const std::string& port, bool psam)
{
    // The non-throwing form of remove reports an absent file with false, so taking a card out of
    // an empty slot is no error.
    std::filesystem::remove(SlotFile(port, psam));
}

std::string ReaderWorld::AtrOf(const std::string& port, bool psam) const
{
    return HexText::FromBytes(sim::ImageStore::Load(SlotFile(port, psam)).atr);
}

std::vector<std::string> ReaderWorld::Lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    // A log that does not exist yet opens as a failed stream, and the loop then returns an empty
    // list.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> ReaderWorld::Messages() const
{
    std::vector<std::string> texts;
    for (const std::string& line : Lines(dir_.File("messages.log"))) {
        // Each log line is a kind, a tab, then the text; only what follows the first tab is kept,
        // so "x\thello" gives "hello", and a line with no tab is kept whole.
        const auto tab = line.find('\t');
        texts.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
    }
    return texts;
}

std::vector<std::string> ReaderWorld::Trace() const { return Lines(TracePath()); }

std::vector<std::string> ReaderWorld::TraceWith(const std::string& part) const
{
    std::vector<std::string> found;
    for (const std::string& line : Trace())
        if (line.find(part) != std::string::npos)
            found.push_back(line);
    return found;
}

// Deleting the file starts the trace afresh; Trace returns an empty list until the library writes
// again.
void ReaderWorld::ClearTrace() const { std::filesystem::remove(TracePath()); }

// The temporary ofstream truncates the file, so the text replaces the whole settings file.
void ReaderWorld::WriteIni(const std::string& text) const { std::ofstream(IniPath()) << text; }

std::string ReaderWorld::ReadIni() const
{
    std::ifstream in(IniPath());
    std::stringstream text;
    // Streaming rdbuf copies the whole file; an absent file leaves the string empty.
    text << in.rdbuf();
    return text.str();
}
