#include "codegen/LineSpool.h"

LineSpool::~LineSpool() {
    if (file_)
        std::fclose(file_);
}

bool LineSpool::Take(std::string& entry) {
    if (unusable_)
        return false;
    if (!file_) {
        file_ = std::tmpfile();
        if (!file_) {
            unusable_ = true;
            return false;
        }
    }
    // Reads move the file position: the first write after one seeks the end
    // (a seek would flush the buffered writes every time).
    if ((!atEnd_ && std::fseek(file_, 0, SEEK_END) != 0) ||
        std::fwrite(entry.data(), 1, entry.size(), file_) != entry.size()) {
        // What the file holds already stays readable; nothing more goes there.
        unusable_ = true;
        return false;
    }
    atEnd_ = true;
    ranges_[&entry] = Range{size_, entry.size()};
    size_ += entry.size();
    std::string().swap(entry);
    return true;
}

bool LineSpool::AppendText(const std::string& entry, std::string& text) const {
    const auto found = ranges_.find(&entry);
    if (found == ranges_.end())
        return false;
    const Range range = found->second;
    atEnd_ = false;
    const size_t start = text.size();
    text.resize(start + range.length);
    if (std::fflush(file_) != 0 || std::fseek(file_, static_cast<long>(range.offset), SEEK_SET) != 0 ||
        std::fread(&text[start], 1, range.length, file_) != range.length) {
        text.resize(start);
        return false;
    }
    return true;
}
