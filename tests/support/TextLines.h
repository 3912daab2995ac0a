#pragma once
// Splitting a text into its lines, as tests compare generated or source text.
#include <sstream>
#include <string>
#include <vector>

// The lines of a text, without line ends.
inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}
