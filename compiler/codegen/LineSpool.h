#pragma once
// Finished output text kept in an unnamed temporary file instead of memory:
// the body of a long unit is complete long before the unit's declarations
// and the file's helpers are known, which go before it. Entries of the line
// list are moved here whole and read back, in the same order, when the file
// is written.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

// An entry of the output lines. Once the spool has taken its text, the entry
// itself says where the text lies in the spool's file: reading an entry
// back looks up no table, which for a text of many small entries (the CUDA
// unit's kernels and releases) was a cache miss each.
struct LineEntry : std::string {
    LineEntry() = default;
    LineEntry(const std::string& text) : std::string(text) {}
    LineEntry(std::string&& text) : std::string(std::move(text)) {}

    static constexpr uint64_t kNotSpooled = UINT64_MAX;
    uint64_t spoolOffset = kNotSpooled;
    uint64_t spoolLength = 0;
};

class LineSpool {
public:
    LineSpool() = default;
    ~LineSpool();
    LineSpool(const LineSpool&) = delete;
    LineSpool& operator=(const LineSpool&) = delete;

    // Moves the text of `entry` here and leaves it empty; false, with the
    // entry left as it was, when the temporary file cannot take it (the text
    // then simply stays in memory).
    bool Take(LineEntry& entry);
    // Whether the entry's text was moved here.
    static bool Holds(const LineEntry& entry) { return entry.spoolOffset != LineEntry::kNotSpooled; }
    // Appends the moved text of the entry to `text`; false when it cannot be
    // read back.
    bool AppendText(const LineEntry& entry, std::string& text) const;

private:
    // Reads `length` bytes at `offset` of the file into `out`.
    bool ReadAt(uint64_t offset, size_t length, char* out) const;
    // Writes the gathered entries to the file; false, with them kept, when
    // it cannot take them.
    bool WritePending();

    std::FILE* file_ = nullptr;
    bool unusable_ = false;
    // Whether the file position is at the end of what was written.
    mutable bool atEnd_ = false;
    // Whether writes since the last read are still in the stream's buffer.
    mutable bool unflushed_ = false;
    // The bytes taken, and those of them in the file; the rest wait in
    // `pending_`. Many entries are small (a kernel, a release): written
    // one by one they cost a system call per few kilobytes.
    uint64_t size_ = 0;
    uint64_t written_ = 0;
    std::string pending_;
    // The entries come back in the order of the text, not of the file: a
    // unit's body reads its packs going forward and, between them, the small
    // entries written later at its kept places, from a few parts of the file
    // in turn. A few windows over those parts serve such runs, where a read
    // per entry would cost a seek and a refill each.
    struct Window {
        uint64_t offset = 0;
        std::string text;
        uint64_t lastUse = 0;
    };
    mutable std::array<Window, 8> windows_;
    mutable uint64_t uses_ = 0;
};
