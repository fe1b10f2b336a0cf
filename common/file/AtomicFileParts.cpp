/*
 * Holds the parts of AtomicFile that need no system calls. Replace consults the process-wide test
 * hook at each step. Random bytes become a temporary's name, and a found name's suffix is checked.
 * Each system's Read drives the bounded read loop through its own chunk reader.
 */
#include "AtomicFileParts.h"

#include <atomic>

namespace storage {
namespace {

// Atomic so that a test thread can set or clear the hook while another thread is inside Replace;
// StepAllowed loads it afresh at every step.
std::atomic<AtomicFile::StepHook> stepHook{nullptr};

bool IsLetterOrDigit(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

void AtomicFile::SetStepHook(StepHook hook)
{
    stepHook.store(hook);
}

namespace parts {

std::string LettersOf(const unsigned char* random)
{
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string letters;
    for (std::size_t i = 0; i < kRandomLetters; ++i)
        letters += kLetters[random[i] % (sizeof kLetters - 1)];
    return letters;
}

bool IsTemporarySuffix(const std::string& suffix)
{
    if (suffix.empty())
        return false;
    for (char c : suffix) {
        if (!IsLetterOrDigit(c))
            return false;
    }
    return true;
}

bool StepAllowed(AtomicFile::Step step)
{
    const AtomicFile::StepHook hook = stepHook.load();
    return hook == nullptr || hook(step);
}

void ReadAtMost(AtomicFile::ReadResult& result, std::size_t maxBytes, const ChunkReader& read)
{
    char chunk[65536];
    // The loop goes on while the text is no longer than maxBytes, so reading one chunk past the
    // limit is what tells a TooLarge file from one of exactly maxBytes.
    while (result.text.size() <= maxBytes) {
        int error = 0;
        const long n = read(chunk, sizeof chunk, error);
        if (n < 0) {
            result.error = error;
            result.text.clear();
            result.status = AtomicFile::ReadStatus::Failed;
            return;
        }
        if (n == 0)
            break;
        result.text.append(chunk, static_cast<std::size_t>(n));
    }
    if (result.text.size() > maxBytes) {
        result.text.clear();
        result.status = AtomicFile::ReadStatus::TooLarge;
        return;
    }
    result.status = AtomicFile::ReadStatus::Ok;
}

}  // namespace parts
}  // namespace storage
