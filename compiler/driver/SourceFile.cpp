/*
 * Loads a source file as lines without their line ends, and resolves an include name against the
 * folder of the including file.
 */
#include "driver/SourceFile.h"

#include <sys/stat.h>

#include <fstream>

bool SourceFile::Load() {
    struct stat info {};
    if (stat(name_.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    std::ifstream in(name_, std::ios::binary);
    if (!in)
        return false;
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // "\r\n" and stray carriage returns before the line end both go.
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        lines.push_back(line);
    }
    if (in.bad())
        return false;
    // The lines are replaced only after the whole file was read, so a failed load leaves the
    // earlier ones in place.
    lines_ = std::move(lines);
    loaded_ = true;
    return true;
}

bool IsAbsolutePath(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

std::string ResolveIncludePath(const std::string& name, const std::string& includer) {
    if (IsAbsolutePath(name))
        return name;
    const size_t slash = includer.rfind('/');
    if (slash == std::string::npos)
        return name;
    // The slash is kept: "b.v" included from "src/a.v" gives "src/b.v".
    return includer.substr(0, slash + 1) + name;
}
