#pragma once
// Parses source text in the test process and collects what the parser made:
// the console form of every message and the program scope of the model.
#include <memory>
#include <string>
#include <vector>

#include "ModelBuilder.h"
#include "TextLines.h"

class CFormula;
class CVelixObject;

// A run of its own, with its own context for the messages.
class ParseHarness {
public:
    // `target` selects the names of conditional compilation.
    explicit ParseHarness(const std::string& text, TargetLanguage target = kDefaultTarget,
                          const std::string& fileName = "t.hop");
    ~ParseHarness();

    bool ok() const { return builder_.ok(); }
    // Every message in the console form, in the order raised.
    const std::vector<std::string>& Messages() const { return messages_; }
    std::string AllMessages() const;
    // The program scope, also after a failed parse.
    CVelixObject* Program() const;
    CompilerContext& Context() { return builder_.Context(); }

private:
    ModelBuilder builder_;
    std::vector<std::string> messages_;
};

// The n-th child (0-based) of the given kind, or null.
CVelixObject* FindChild(const CVelixObject* parent, int kind, int n = 0);
int CountChildren(const CVelixObject* parent, int kind);

// A formula as a bracketed text: (+ a (* b 2)), f(a; RESULT b), v[i; j].
std::string FormulaText(const CFormula* formula);
