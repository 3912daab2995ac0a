#include "basic/SourceFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string_view>

bool SourceFile::Load() {
    struct stat info {};
    if (stat(name_.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    std::ifstream in(name_, std::ios::binary);
    if (!in)
        return false;
    // Read at once into its full size: a large source is not copied while
    // a buffer grows, nor again out of it.
    std::string text(static_cast<size_t>(info.st_size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (in.bad())
        return false;
    if (!in.eof()) {
        // The file grew since its size was taken: the rest is read too.
        std::ostringstream rest;
        rest << in.rdbuf();
        if (in.bad())
            return false;
        text += rest.str();
    }
    SetText(std::move(text));
    return true;
}

std::string_view SourceFile::GetTabPrefix(int line) const {
    assert(line >= 0 && line < GetLineCount() && "a line of the file");
    if (!textReleased_) {
        const std::string_view text = GetLine(line);
        const size_t lastTab = text.rfind('\t');
        return lastTab == std::string_view::npos ? std::string_view() : text.substr(0, lastTab + 1);
    }
    const auto found = std::lower_bound(tabLines_.begin(), tabLines_.end(), line);
    if (found == tabLines_.end() || *found != line)
        return std::string_view();
    const size_t k = static_cast<size_t>(found - tabLines_.begin());
    const size_t start = k == 0 ? 0 : tabPrefixEnds_[k - 1];
    return std::string_view(text_).substr(start, tabPrefixEnds_[k] - start);
}

int SourceFile::VisualColumn(int line, int column, int tabWidth) const {
    assert(tabWidth > 0 && "tab stops a positive width apart");
    TabStops& stops = tabStops_;
    if (stops.line != line || stops.tabWidth != tabWidth) {
        stops.positions.clear();
        stops.visualAfter.clear();
        const std::string_view prefix = GetTabPrefix(line);
        int visual = 0;
        for (size_t i = 0; i < prefix.size(); ++i) {
            if (prefix[i] != '\t') {
                ++visual;
                continue;
            }
            visual = (visual / tabWidth + 1) * tabWidth;
            stops.positions.push_back(static_cast<int>(i));
            stops.visualAfter.push_back(visual);
        }
        stops.line = line;
        stops.tabWidth = tabWidth;
    }
    // The last tab before the column sets where the plain characters after
    // it start.
    const auto after = std::lower_bound(stops.positions.begin(), stops.positions.end(), column);
    if (after == stops.positions.begin())
        return column;
    const size_t k = static_cast<size_t>(after - stops.positions.begin()) - 1;
    return stops.visualAfter[k] + (column - stops.positions[k] - 1);
}

void SourceFile::ResetReleased() {
    tabStops_ = TabStops();
    textReleased_ = false;
    releasedLineCount_ = 0;
    tabLines_.clear();
    tabPrefixEnds_.clear();
}

void SourceFile::ReleaseText() {
    if (textReleased_)
        return;
    std::string prefixes;
    std::vector<int> lines;
    std::vector<size_t> ends;
    const int count = GetLineCount();
    for (int line = 0; line < count; ++line) {
        const std::string_view prefix = GetTabPrefix(line);
        if (prefix.empty())
            continue;
        prefixes += prefix;
        lines.push_back(line);
        ends.push_back(prefixes.size());
    }
    prefixes.shrink_to_fit();
    lines.shrink_to_fit();
    ends.shrink_to_fit();
    releasedLineCount_ = count;
    // Swapped, not assigned: a short string moved into a long one keeps the
    // long one's buffer, and the buffer here is the whole file.
    text_.swap(prefixes);
    std::string().swap(prefixes);
    std::vector<size_t>().swap(lineStarts_);
    tabLines_ = std::move(lines);
    tabPrefixEnds_ = std::move(ends);
    textReleased_ = true;
    tabStops_ = TabStops();
}

void SourceFile::SetLines(const std::vector<std::string>& lines) {
    ResetReleased();
    text_.clear();
    lineStarts_.assign(1, 0);
    for (const std::string& line : lines) {
        text_ += line;
        text_ += '\n';
        lineStarts_.push_back(text_.size());
    }
    loaded_ = true;
}

void SourceFile::SetText(std::string text) {
    ResetReleased();
    // A UTF-8 byte-order mark is no part of the first line.
    const std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    size_t from = text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0 ? kByteOrderMark.size() : 0;
    lineStarts_.assign(1, 0);
    lineStarts_.reserve(
        static_cast<size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), '\n')) + 2);
    // The lines are moved down in place, each with one '\n' for its end,
    // which never takes more room than the end it replaces. CR LF, LF and a
    // lone CR each end a line; a last line without an end is a line too.
    size_t to = 0;
    while (from < text.size()) {
        const char c = text[from++];
        if (c != '\n' && c != '\r') {
            text[to++] = c;
            continue;
        }
        if (c == '\r' && from < text.size() && text[from] == '\n')
            ++from;
        text[to++] = '\n';
        lineStarts_.push_back(to);
    }
    if (to > lineStarts_.back()) {
        text.resize(to);
        text += '\n';
        lineStarts_.push_back(text.size());
    } else {
        text.resize(to);
    }
    text.shrink_to_fit();
    text_ = std::move(text);
    loaded_ = true;
}

std::vector<std::string> SplitSourceLines(const std::string& text) {
    SourceFile file("");
    file.SetText(text);
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(file.GetLineCount()));
    for (int line = 0; line < file.GetLineCount(); ++line)
        lines.emplace_back(file.GetLine(line));
    return lines;
}

bool IsAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string ResolveIncludePath(const std::string& name, const std::string& includer) {
    if (IsAbsolutePath(name))
        return name;
    const size_t slash = includer.rfind('/');
    if (slash == std::string::npos)
        return name;
    return includer.substr(0, slash + 1) + name;
}
