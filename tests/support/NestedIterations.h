#pragma once
// A source of ITERATIONs nested inside one another, for the tests of deep
// nests: the depth limit's message and the work a deep nest costs.
#include <string>

// `depth` iterations inside one another, each of one step, each with an
// INITIAL scope of its own and a variable declared in the part, outside the
// nest. The limit's message names the line of the first iteration too deep:
// two lines, a declaration a level, then three lines a level.
inline std::string NestedIterations(int depth) {
    std::string text = "MAIN PART M.\nBEGIN\n";
    for (int k = 0; k < depth; ++k)
        text += "  VARIABLE c" + std::to_string(k) + " INTEGER.\n";
    for (int k = 0; k < depth; ++k) {
        const std::string c = "c" + std::to_string(k);
        text += "ITERATION " + c + " (o" + std::to_string(k) + ") ON t" + std::to_string(k) + ".\n  INITIAL " + c +
                " = 0 : END INITIAL\n  " + c + " = o" + std::to_string(k) + " + 1.\n";
    }
    for (int k = depth - 1; k >= 0; --k)
        text += "  EXIT WHEN c" + std::to_string(k) + " >= 1.\nEND ITERATION t" + std::to_string(k) + ".\n";
    return text + "OUTPUT c0 (I4).\nEND PART.\n";
}
