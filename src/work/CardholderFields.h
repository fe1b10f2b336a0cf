#pragma once

#include <string>

// Checks on the texts the host hands to the cardholder and PSAM operations,
// made before anything is sent: they accept exactly the forms the generic
// builders and the PSAM commands take, so that a malformed text is refused
// with a clear message instead of reaching the card half-formed. Null texts
// fail every check.
namespace CardholderFields {

// Messages for refused texts, shared by the operations that take them.
inline constexpr const char* kBadReadTexts = "读文件的位置或长度不正确！";
inline constexpr const char* kNoOutputBuffer = "没有提供接收数据的缓冲区！";

// A PIN for the card: an even number of hex digits, 2 to 12 (1 to 6 bytes).
bool IsPin(const char* text);
// A memory card's security code: exactly 4 hex digits.
bool IsMemoryCode(const char* text);
// Where a read or write starts: 4 hex digits for a binary file (offset or
// short file identifier and offset), 2 or 4 for a record (number, then
// optionally a short file identifier).
bool IsPosition(int fileKind, const char* text);
// The number of bytes to read: exactly 2 hex digits.
bool IsReadLength(const char* text);
// Data to write: an even number of hex digits, 2 to 500.
bool IsUpdateData(const char* text);

// The decimal value of a memory-card address or length: leading white
// space and an optional sign skipped, then the longest run of decimal
// digits; 0 without digits. -1 for a negative value or one beyond `limit`.
int MemoryNumber(const char* text, int limit);
// True when MemoryNumber finds digits in the text: a text without them
// names no address at all.
bool HasMemoryNumber(const char* text);

// The number of diversification factors (0 to 3) that a PSAM key usage
// asks for by its high nibble (00, 20, 40, 60; the low nibble plays no
// part); -1 when the text is not 2 hex digits or names no level.
int KeyLevel(const char* keyUsage);

}  // namespace CardholderFields
