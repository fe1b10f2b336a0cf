/*
 * Writes a readable dump of a card image: identity lines (family, serial, ATR and how the ATR
 * reads), then for a memory card its code, tries and data rows, and for other cards the initial
 * key and the file tree, walked recursively from the MF by PrintFile. Key values and the memory
 * code are masked with '*' unless showKeys_ is set. Bytes are printed as hex, with "-" standing
 * for an empty value.
 */
#include "ImagePrinter.h"

#include <iomanip>
#include <string>

#include "text/HexText.h"

namespace {

std::string Hex(const sim::Bytes& bytes)
{
    return bytes.empty() ? "-" : HexText::FromBytes(bytes);
}

std::string Hex8(std::uint8_t value)
{
    return HexText::FromBytes(&value, 1);
}

std::string Id(std::uint16_t id)
{
    // High byte first: id 0x3F00 prints as "3F00".
    return Hex8(std::uint8_t(id >> 8)) + Hex8(std::uint8_t(id & 0xFF));
}

// The DF name as text too, when it is printable.
std::string NameText(const sim::Bytes& name)
{
    std::string text;
    for (std::uint8_t c : name) {
        // A single byte outside printable ASCII drops the text form entirely, leaving only the
        // hex.
        if (c < 0x20 || c > 0x7E) {
            return "";
        }
        text += char(c);
    }
    return " \"" + text + "\"";
}

void PrintRows(const sim::Bytes& data, const std::string& indent, std::ostream& out)
{
    constexpr std::size_t kRow = 16;
    // Each row starts with its offset in four uppercase hex digits; 40 bytes print rows at 0000,
    // 0010 and 0020, the last holding 8 bytes.
    for (std::size_t at = 0; at < data.size(); at += kRow) {
        const std::size_t count = std::min(kRow, data.size() - at);
        // The stream returns to decimal and space fill after the offset so counts printed later
        // come out as decimal.
        out << indent << std::setw(4) << std::setfill('0') << std::hex << std::uppercase << at
            << std::dec << std::setfill(' ') << "  " << HexText::FromBytes(data.data() + at, count)
            << "\n";
    }
}

}  // namespace

void ImagePrinter::Print(const sim::CardImage& image, std::ostream& out) const
{
    // The reading is worked out from the ATR bytes alone, independent of the family stored in the
    // image.
    const sim::AtrReading reading = sim::CardFamilies::Read(image.atr);
    out << "family   " << sim::CardFamilies::Name(image.family) << "\n";
    if (!image.serial.empty()) {
        out << "serial   " << image.serial << "\n";
    }
    out << "ATR      " << Hex(image.atr) << "\n";
    out << "reads as ";
    // An empty driver means no card-operating-system marker was found; the memory-card note only
    // adds the stored family.
    if (reading.driver.empty()) {
        out << "no card-operating-system marker"
            << (image.family == sim::CardFamily::Memory ? " (memory card)" : "") << "\n";
    } else {
        out << reading.driver << " card, COS " << (reading.cos.empty() ? "none" : reading.cos)
            << "\n";
    }
    if (image.family == sim::CardFamily::Memory) {
        // The code is masked as a fixed "****" whatever its length, unlike key values, whose stars
        // match their hex width.
        out << "code     " << (showKeys_ ? Hex(image.memory.code) : std::string("****")) << ", "
            << int(image.memory.triesLeft) << " of " << int(sim::MemoryArea::kMaxTries)
            << " tries left" << (image.memory.Locked() ? " (locked)" : "") << "\n";
        out << "memory   " << image.memory.data.size() << " bytes\n";
        PrintRows(image.memory.data, "  ", out);
        // Memory cards have no initial key or files, so printing stops here.
        return;
    }
    if (!image.initialKey.empty()) {
        out << "initial key "
            << (showKeys_ ? Hex(image.initialKey) : std::string(image.initialKey.size() * 2, '*'))
            << "\n";
    }
    // A card without an MF is reported as blank.
    if (!image.mf) {
        out << "files    none (blank card)\n";
        return;
    }
    out << "files\n";
    PrintFile(*image.mf, 1, out);
}

void ImagePrinter::PrintFile(const sim::CardFile& file, int depth, std::ostream& out) const
{
    // Two spaces per level; the MF enters at depth 1.
    const std::string indent(std::size_t(depth) * 2, ' ');
    out << indent << Id(file.Id()) << " " << sim::CardFile::KindName(file.Kind());
    // Directories print their access values and blocked state, then their children one level
    // deeper, and return before any SFI or content line.
    if (file.IsDirectory()) {
        if (!file.dfName.empty()) {
            out << "  name " << Hex(file.dfName) << NameText(file.dfName);
        }
        out << "  create " << Hex8(file.createAccess.Value()) << " erase "
            << Hex8(file.eraseAccess.Value()) << (file.blocked ? "  BLOCKED" : "") << "\n";
        for (const auto& child : file.Children()) {
            PrintFile(*child, depth + 1, out);
        }
        return;
    }
    // An SFI of zero is not printed.
    if (file.sfi) {
        out << "  sfi " << Hex8(file.sfi);
    }
    switch (file.Kind()) {
    case sim::FileKind::Binary:
        out << "  " << file.data.size() << " bytes  read " << Hex8(file.readAccess.Value())
            << " update " << Hex8(file.updateAccess.Value()) << "\n";
        PrintRows(file.data, indent + "  ", out);
        break;
    case sim::FileKind::Keys:
        out << "  " << file.keys.size() << " of " << file.keyCapacity << " keys\n";
        for (const sim::CardKey& key : file.keys) {
            // Each key shows its type code, id, version, access values, next state and tries; the
            // value is starred to its hex width unless showKeys_ is set.
            out << indent << "  " << sim::CardKey::TypeCode(key.type) << " " << Hex8(key.id)
                << "  version " << Hex8(key.version) << " usage " << Hex8(key.usage.Value())
                << " change " << Hex8(key.change.Value()) << " next state "
                << int(key.nextState) << "  tries " << int(key.triesLeft) << "/"
                << int(key.maxTries) << (key.Blocked() ? " (blocked)" : "") << "  value "
                << (showKeys_ ? Hex(key.value) : std::string(key.value.size() * 2, '*')) << "\n";
        }
        break;
    default:
        // LinearFixed and Cyclic files show a fixed record size; every other record kind shows a
        // maximum, as "up to".
        out << "  " << file.records.size() << " of " << file.recordCount << " records of "
            << (file.Kind() == sim::FileKind::LinearFixed || file.Kind() == sim::FileKind::Cyclic
                    ? ""
                    : "up to ")
            << file.recordSize << " bytes  read " << Hex8(file.readAccess.Value()) << " update "
            << Hex8(file.updateAccess.Value()) << "\n";
        for (std::size_t i = 0; i < file.records.size(); ++i) {
            // Records are numbered from 1.
            out << indent << "  #" << (i + 1) << "  " << Hex(file.records[i]) << "\n";
        }
        break;
    }
}
