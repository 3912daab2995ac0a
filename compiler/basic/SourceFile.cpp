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
    lines_ = SplitSourceLines(text);
    loaded_ = true;
    return true;
}

std::vector<std::string> SplitSourceLines(const std::string& text) {
    // A UTF-8 byte-order mark is no part of the first line.
    const std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    size_t start = text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0 ? kByteOrderMark.size() : 0;
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(std::count(text.begin() + start, text.end(), '\n')) + 1);
    // CR LF, LF and a lone CR each end a line; a last line without an end
    // is a line too.
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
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
