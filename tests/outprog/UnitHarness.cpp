/*
 * Finds the function of a unit in the built model, generates the target's text, and cuts a text
 * into lines or down to its configuration blocks.
 */
#include "UnitHarness.h"

#include <sstream>

#include "CodegenTestSupport.h"
#include "TextLines.h"
#include "basic/CompilerContext.h"
#include "model/ScopeObjects.h"

std::vector<std::string> Lines(const std::string& text) { return SplitLines(text); }

std::string ConfigBlocks(const std::string& text) {
    std::string blocks;
    bool inC = false;
    bool inFortran = false;
    for (const std::string& line : Lines(text)) {
        if (line == "/*") {
            inC = true;
            continue;
        }
        if (line == "*/") {
            inC = false;
            continue;
        }
        const bool directive = line.rfind("C $DIR ", 0) == 0;
        // A C $DIR line opens a Fortran block and the C lines right after it continue it. Any
        // other line ends it, so a later plain C comment is left out.
        inFortran = directive || (inFortran && line.rfind("C ", 0) == 0);
        if (inC || inFortran)
            blocks += line + "\n";
    }
    return blocks;
}

OutPrgFunction* UnitHarness::Function(const std::string& name) {
    for (const std::unique_ptr<OutPrgFunction>& function : Model().GetFunctions()) {
        if (function->GetPart()->GetIdentifierRef().NameEquals(name))
            return function.get();
    }
    return nullptr;
}

std::string UnitHarness::GenerateAll() {
    // A failed run answers the marker and the messages, so a test comparing the text shows the
    // cause.
    if (!Model().Generate())
        return "<generation failed>\n" + Messages();
    return Text();
}

std::string UnitHarness::Text() { return GeneratedText(Generator()); }
