#pragma once

#include <cstddef>
#include <string>

namespace storage {

// A file that holds secrets (a card image, the settings file) and must never
// be seen half written.
//
// Replace writes a temporary file beside the target (name "<target>.tmp."
// and random letters, created O_EXCL|O_NOFOLLOW at mode 0600), flushes it,
// renames it over the target and flushes the folder. The writer holds an
// exclusive lock on its temporary file until the rename, so a temporary that
// nobody holds was left by a process that died while writing:
// RemoveStaleTemporaries deletes those. A symbolic link at the path is
// followed, so the file it names is the one replaced.
class AtomicFile {
public:
    enum class ReadStatus { Ok, Missing, NotRegular, TooLarge, Failed };
    struct ReadResult {
        ReadStatus status = ReadStatus::Failed;
        std::string text;
        int error = 0;  // errno of Missing and Failed
    };

    // The whole file, when it is a regular file of at most maxBytes. A FIFO,
    // a device or a folder at the path is refused without being read (and
    // without blocking).
    static ReadResult Read(const std::string& path, std::size_t maxBytes);

    // Replaces the file at `path` (following symbolic links) with `text`;
    // false when the target exists and is not a regular file, or when any
    // step fails: the old file is then untouched, errno tells why and no
    // temporary file remains.
    static bool Replace(const std::string& path, const std::string& text);

    // Deletes the temporaries of `path` that no living writer holds.
    static void RemoveStaleTemporaries(const std::string& path);

    // The file a path names once symbolic links are followed (the path
    // itself when it names no link; a dangling link gives its target).
    static std::string ResolveLinks(const std::string& path);

    // Test seam: called at each step of Replace, so that a test can stop
    // the process there, or make the step fail (the hook returns false:
    // Replace then fails with EIO as if the system had refused the step).
    // Null (the default) calls nothing.
    enum class Step { Created, Written, Synced, Renamed };
    using StepHook = bool (*)(Step);
    static void SetStepHook(StepHook hook);
};

}  // namespace storage
