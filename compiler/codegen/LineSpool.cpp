#include "codegen/LineSpool.h"

#include <algorithm>

LineSpool::~LineSpool() {
    if (file_)
        std::fclose(file_);
}

namespace {

// The entries gathered before a write.
constexpr size_t kPendingSize = size_t{1} << 18;

}  // namespace

bool LineSpool::Take(LineEntry& entry) {
    if (unusable_)
        return false;
    if (!file_) {
        file_ = std::tmpfile();
        if (!file_) {
            unusable_ = true;
            return false;
        }
    }
    if (pending_.empty())
        pending_.reserve(kPendingSize);
    pending_ += entry;
    entry.spoolOffset = size_;
    entry.spoolLength = entry.size();
    size_ += entry.size();
    std::string().swap(entry);
    // A failed write keeps the gathered entries here, where they are read
    // back from; nothing more is taken.
    if (pending_.size() >= kPendingSize)
        WritePending();
    return true;
}

bool LineSpool::WritePending() {
    if (pending_.empty())
        return true;
    // Reads move the file position: the first write after one seeks the end
    // (a seek would flush the buffered writes every time).
    if ((!atEnd_ && std::fseek(file_, static_cast<long>(written_), SEEK_SET) != 0) ||
        std::fwrite(pending_.data(), 1, pending_.size(), file_) != pending_.size()) {
        // What the file holds already stays readable; nothing more goes there.
        unusable_ = true;
        atEnd_ = false;
        return false;
    }
    atEnd_ = true;
    unflushed_ = true;
    written_ += pending_.size();
    pending_.clear();
    return true;
}

bool LineSpool::ReadAt(uint64_t offset, size_t length, char* out) const {
    atEnd_ = false;
    if (unflushed_ && std::fflush(file_) != 0)
        return false;
    unflushed_ = false;
    return std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0 && std::fread(out, 1, length, file_) == length;
}

bool LineSpool::AppendText(const LineEntry& entry, std::string& text) const {
    if (!Holds(entry))
        return false;
    const uint64_t offset = entry.spoolOffset;
    const auto length = static_cast<size_t>(entry.spoolLength);
    if (offset >= written_) {
        text.append(pending_, static_cast<size_t>(offset - written_), length);
        return true;
    }
    const size_t start = text.size();
    // Windows start at multiples of half their size, so that an entry a
    // little before the last one read is still in its window.
    constexpr size_t kWindowSize = size_t{1} << 18;
    constexpr size_t kWindowStep = kWindowSize / 2;
    if (length >= kWindowStep) {
        text.resize(start + length);
        if (!ReadAt(offset, length, &text[start])) {
            text.resize(start);
            return false;
        }
        return true;
    }
    ++uses_;
    Window* window = nullptr;
    for (Window& candidate : windows_) {
        if (offset >= candidate.offset && offset + length <= candidate.offset + candidate.text.size()) {
            window = &candidate;
            break;
        }
    }
    if (!window) {
        // The least recently used window reads the entry's part of the file.
        // What was written after a window was read is not in it; what it
        // holds never changes, as the file only grows.
        window = &*std::min_element(windows_.begin(), windows_.end(),
                                    [](const Window& a, const Window& b) { return a.lastUse < b.lastUse; });
        const uint64_t windowOffset = offset - offset % kWindowStep;
        const auto windowLength = static_cast<size_t>(std::min<uint64_t>(kWindowSize, written_ - windowOffset));
        window->text.resize(windowLength);
        if (!ReadAt(windowOffset, windowLength, &window->text[0])) {
            window->text.clear();
            return false;
        }
        window->offset = windowOffset;
    }
    window->lastUse = uses_;
    text.append(window->text, static_cast<size_t>(offset - window->offset), length);
    return true;
}
