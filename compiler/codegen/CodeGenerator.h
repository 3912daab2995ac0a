#pragma once
// The interface of every code generator: factory operations that insert
// commands, and the writing of the output file.
#include <string>

class CodeGenerator {
public:
    virtual ~CodeGenerator() = default;
    virtual void AddComment(const std::string& text) {}
    // Writes the generated text under the output name of `sourceName`.
    virtual bool WriteFile(const std::string& sourceName, const std::string& outputDir) { return true; }
};

// The generator that the target number selects.
CodeGenerator* CreateCodeGenerator(int target);

// The generator of the file being compiled; set by the driver.
extern CodeGenerator* CurrentCodeGenerator;
