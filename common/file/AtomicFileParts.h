#pragma once

// What AtomicFile does the same way on every system; each system's
// AtomicFile file supplies the calls that differ.

#include <cstddef>
#include <functional>
#include <string>

#include "AtomicFile.h"

namespace storage::parts {

// A temporary is named "<name>.tmp." and random letters and digits; a name
// is looked for this many times before creating one gives up.
inline constexpr const char* kTemporaryMark = ".tmp.";
inline constexpr std::size_t kRandomLetters = 12;
inline constexpr int kCreateAttempts = 100;

// The random part of a temporary's name, one letter or digit per byte of
// `random` (kRandomLetters of them).
std::string LettersOf(const unsigned char* random);
// True when `suffix`, what follows "<name>.tmp.", is one or more letters
// and digits: the temporaries of this writer and of the earlier one that
// ended them with a process id.
bool IsTemporarySuffix(const std::string& suffix);

// The test hook's word on a step of Replace: false makes the step fail.
bool StepAllowed(AtomicFile::Step step);

// One read of an open file: the bytes read into `into` (at most
// `capacity`), 0 at its end, -1 on an error with its errno in `error`.
using ChunkReader = std::function<long(char* into, std::size_t capacity, int& error)>;
// Reads the rest of an open file into `result` (status Ok, TooLarge or
// Failed), never keeping more than maxBytes: the file may grow while it is
// read.
void ReadAtMost(AtomicFile::ReadResult& result, std::size_t maxBytes, const ChunkReader& read);

}  // namespace storage::parts
