#pragma once
// Shared pieces of the Fortran text tests: bounds, INPUT and OUTPUT
// operators of a small object model, and the text a generator writes.
#include <memory>
#include <string>
#include <vector>

#include "CodegenTestSupport.h"
#include "codegen/CodeGeneratorF.h"

namespace ftext {

// A bound given as program text; the other stays a number.
inline IndexBounds SymbolicUpper(const std::string& name, int32_t lower, const std::string& upper) {
    IndexBounds b = Bounds(name, lower, 1);
    b.SetUpperText(upper);
    b.SetLower(lower);
    return b;
}

using ::Bounds;
using ::GeneratedText;
using ::OperatorModel;

// The lines that pass column 72.
inline std::vector<std::string> LongLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end - start > 72)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace ftext
