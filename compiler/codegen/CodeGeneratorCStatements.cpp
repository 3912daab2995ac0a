// The C statements: loops, labels and jumps, conditions, calls, expression
// statements, allocations, and the input and output of scalars, texts and
// arrays with the C formats built from the INPUT and OUTPUT attributes.
#include <algorithm>
#include <string>

#include "codegen/CLexical.h"
#include "codegen/CodeGeneratorC.h"
#include "codegen/InOutQueries.h"
#include "model/Formula.h"
#include "model/InOutAttributes.h"
#include "model/OperatorObject.h"

namespace {

// Writes the body of a C program statement by statement, keeping an unfinished line and an
// indentation depth shared with the rest of the class. Before a statement, an open comment and an
// open unit head are closed; a one-line if stays on the unfinished line until its statement
// arrives, while loops and block conditions open a block that a later call must close. Input and
// output join a file variable, a format and subscripts into fprintf or fscanf calls. Array output
// runs inside the generated loops, so it writes code for one element plus tests that decide when
// the header and line ends are due.
std::string Repeated(const std::string& text, int count) {
    std::string repeated;
    for (int i = 0; i < count; ++i)
        repeated += text;
    return repeated;
}

// "+n" or "-n", nothing for 0.
std::string SignedOffset(int64_t value) {
    // The sign is part of the text, so the result can be appended straight to an index name: 2
    // gives "+2", -1 gives "-1".
    return value > 0 ? "+" + std::to_string(value) : value < 0 ? "-" + std::to_string(-value) : std::string();
}

}  // namespace

// ---- Starting statements ----

void CodeGeneratorC::CloseForStatement() {
    // A statement inside the comment would be lost, one in the head a syntax
    // error; the comment goes first so that it closes before the head line.
    CloseSpecComment();
    CloseUnitHead();
}

void CodeGeneratorC::StartStatement() {
    CloseForStatement();
    // EmitIf leaves its text in currentLine_ without flushing it, so a line that is not empty here
    // means a condition still waiting for its statement.
    if (currentLine_.empty()) {
        StartLine();
        return;
    }
    // The line holds a one-statement if: its statement goes one level deeper.
    FlushLine();
    // The depth is raised only while the tabs are written. With depth 1 the if has one tab and its
    // statement two, and the next statement is back at one.
    ++depth_;
    StartLine();
    --depth_;
}

void CodeGeneratorC::WriteStatement(const std::string& text) {
    StartStatement();
    WriteLine(text);
}

// ---- Loops, labels and conditions ----

void CodeGeneratorC::EmitFor(const std::string& loopVariable, const IndexBounds& bounds, const std::string& step) {
    // The upper bound is included: bounds 1 and N without a step give for(i = 1; i <= N; i++). The
    // block opened at the end stays open until EmitEndFor.
    CloseForStatement();
    StartLine();
    WriteComposed([&](std::string& text) {
        text += "for(";
        text += loopVariable;
        text += " = ";
        text += bounds.GetLowerText();
        text += "; ";
    });
    WriteComposed([&](std::string& text) {
        text += loopVariable;
        text += " <= ";
        text += bounds.GetUpperText();
        text += "; ";
    });
    WriteComposed([&](std::string& text) {
        text += loopVariable;
        if (step.empty()) {
            text += "++";
        } else {
            // The test is fixed to <=, so a step must be positive; a downward loop needs
            // EmitForEx, where the relation is chosen.
            text += " += ";
            text += step;
        }
        text += ')';
    });
    FlushLine();
    OpenBlock();
}

// The increment is a whole expression, not a step: "N", "1", kOpGreaterEqual and "i--" give for(i
// = N; i >= 1; i--). The relation must be one that OperatorText knows, since arithmetic codes
// yield text that is not C.
void CodeGeneratorC::EmitForEx(const std::string& loopVariable, const std::string& first, const std::string& limit,
                               int32_t relation, const std::string& increment) {
    CloseForStatement();
    StartLine();
    WriteComposed([&](std::string& text) {
        text += "for(";
        text += loopVariable;
        text += " = ";
        text += first;
        text += "; ";
    });
    WriteComposed([&](std::string& text) {
        text += loopVariable;
        text += ' ';
        text += OperatorText(relation);
        text += ' ';
        text += limit;
        text += "; ";
    });
    WriteComposed([&](std::string& text) {
        text += increment;
        text += ')';
    });
    FlushLine();
    OpenBlock();
}

void CodeGeneratorC::EmitEndFor() { CloseBlock(); }

// The empty statement after the colon lets a label stand right before a closing brace, where C
// before C23 demands a statement. No StartLine is called, so labels begin in the first column.
void CodeGeneratorC::EmitLabel(int32_t label) {
    CloseForStatement();
    WriteLine("MET" + std::to_string(label) + ":;");
}

// Going through WriteStatement lets a jump be the single statement of a preceding EmitIf.
void CodeGeneratorC::EmitGoto(int32_t label) { WriteStatement("goto MET" + std::to_string(label) + ";"); }

// With kRelationNone, left is the complete condition and right is ignored. Negation brackets the
// whole comparison: a, kOpLess, b becomes if(!(a < b)), so the operands need no rewriting.
void CodeGeneratorC::WriteCondition(const std::string& left, int32_t relation, const std::string& right, bool negate) {
    WriteComposed([&](std::string& text) { text += negate ? "if(!(" : "if("; });
    WriteText(left);
    if (relation != kRelationNone) {
        WriteComposed([&](std::string& text) {
            text += ' ';
            text += OperatorText(relation);
            text += ' ';
            text += right;
        });
    }
    WriteComposed([&](std::string& text) { text += negate ? ")) " : ") "; });
}

// The line is deliberately not flushed. Exactly one statement must follow, either through
// StartStatement, which moves it to a line of its own, or by text written directly after the
// condition.
void CodeGeneratorC::EmitIf(const std::string& left, int32_t relation, const std::string& right, bool negate) {
    CloseForStatement();
    StartLine();
    WriteCondition(left, relation, right, negate);
}

// Flushing the line first tells StartStatement that no one-line if is pending, so statements in
// the block get normal indentation.
void CodeGeneratorC::EmitIfThen(const std::string& left, int32_t relation, const std::string& right, bool negate) {
    EmitIf(left, relation, right, negate);
    FlushLine();
    OpenBlock();
}

// Closes the block of EmitIfThen and opens another, so a single EmitEndIf ends the whole
// construct. It cannot follow the one-line form of EmitIf, which has no block.
void CodeGeneratorC::EmitElse() {
    CloseBlock();
    StartLine();
    WriteLine("else");
    OpenBlock();
}

void CodeGeneratorC::EmitEndIf() { CloseBlock(); }

// ---- Calls, expressions and allocations ----

void CodeGeneratorC::EmitCall(const std::string& name, const TextList& arguments) {
    // Arguments are added as separate pieces. Starting through StartStatement allows the call to
    // be the statement of a one-line if.
    StartStatement();
    WriteComposed([&](std::string& text) {
        text += name;
        text += '(';
    });
    for (size_t i = 0; i < arguments.size(); ++i) {
        WriteComposed([&](std::string& text) {
            if (i > 0)
                text += ", ";
            text += arguments[i];
        });
    }
    WriteComposed([](std::string& text) { text += ");"; });
    FlushLine();
}

void CodeGeneratorC::EmitExpression(const std::string& statement) {
    WriteComposedStatement([&](std::string& text) {
        text += statement;
        text += ';';
    });
}

void CodeGeneratorC::EmitAllocate(TypeCode type, const std::string& name, bool host, const BoundsList& bounds) {
    CloseForStatement();
    StartLine();
    const std::string typeName = TypeName(type);
    // The cast leaves out the first dimension: a two-dimensional real array becomes a pointer to
    // rows, float(*)[extent], so that a[i][j] finds its element. Without bounds a single element
    // is allocated.
    WriteText(name + " = (" + typeName + "(*)" + InnerDimensions(bounds) + ")calloc(");
    WriteText(bounds.empty() ? std::string("1") : SizeText(bounds));
    WriteLine(", sizeof(" + typeName + "));");
}

void CodeGeneratorC::EmitDeallocate(const std::string& name, bool host) {
    CloseForStatement();
    StartLine();
    WriteLine("free(" + name + ");");
}

// ---- Data files ----

std::string CodeGeneratorC::FileVariable(int32_t unit) {
    // Unit 0 is standard output, unit 3 is file3. Opening or closing is meant for the numbered
    // units, as 0 would name stdout itself.
    return unit == 0 ? std::string("stdout") : "file" + std::to_string(unit);
}

// Declares a name of the unit once, however often its statement repeats.
void CodeGeneratorC::DeclareOnce(TypeCode type, const std::string& declarator, StorageKind kind) {
    // The whole declarator is compared, with any star and initial value, so repeated requests must
    // build exactly the same text. The storage kind is not compared. EndUnit empties the list, so
    // the next unit declares its own.
    const bool declared = declaredNames_.AnyOf([&](TypeCode declaredType, std::string_view declared) {
        return declaredType == type && declared == declarator;
    });
    if (!declared)
        EmitVariable(type, declarator, kind, std::string(), false, {});
}

// modeText is a C expression rather than a bare mode: it carries its own quotes or may be a
// conditional.
void CodeGeneratorC::OpenDataFile(int32_t unit, const std::string& fileName, const std::string& modeText) {
    const std::string file = FileVariable(unit);
    DeclareOnce(kTypeCodeFile, "*" + file, kStorageChosen);
    const std::string quotedName = EscapeCString(fileName);
    CloseForStatement();
    StartLine();
    WriteText(file + "=fopen(\"");
    WriteText(quotedName);
    WriteLine("\"," + modeText + ");");
    EmitIfThen(file, kOpEqual, "NULL", false);
    // puts prints the name as it is, so a percent sign in a file name is not taken for a
    // conversion.
    WriteStatement("puts(\"Error while open file '" + quotedName + "'\");");
    WriteStatement("exit(1);");
    EmitEndIf();
}

// A unit that runs again (a part called twice, or from inside an iteration)
// appends to what its earlier runs wrote; only the first open of the run
// starts the file afresh.
void CodeGeneratorC::EmitOpenFileWrite(int32_t unit, const std::string& fileName) {
    const std::string written = FileVariable(unit) + "Written";
    // The flag must be static: an ordinary local would be 0 on each entry, and a repeated run
    // would wipe the earlier output.
    DeclareOnce(kTypeCodeInteger, written + " = 0", kStorageStatic);
    OpenDataFile(unit, fileName, written + " ? \"at\" : \"wt\"");
    // Set only after the check in OpenDataFile. For unit 3 the first run sees file3Written as 0
    // and opens with "wt", later runs with "at".
    WriteStatement(written + "=1;");
}

void CodeGeneratorC::EmitOpenFileRead(int32_t unit, const std::string& fileName) {
    OpenDataFile(unit, fileName, "\"rt\"");
}

void CodeGeneratorC::EmitCloseFile(int32_t unit) {
    CloseForStatement();
    StartLine();
    WriteLine("fclose(" + FileVariable(unit) + ");");
}

// ---- Formats ----

std::string CodeGeneratorC::ScalarFormat(const CInOutAttributeFormat* format, bool withWidth, int variableType) {
    // A missing format counts as code 0, which matches none of the letters and so leads to real
    // when the variable's type is unknown too.
    const int code = format ? format->GetCode() : 0;
    // Without a resolved variable the format letter tells the type.
    int type = variableType;
    if (type == kTypeNone)
        type = code == kFormatI ? kTypeInteger : code == kFormatD ? kTypeDouble : kTypeReal;
    // The conversion follows the variable's type whatever the letter says, so
    // that the argument always matches it.
    const bool integral = type == kTypeInteger || type == kTypeLogical;
    // Without a width the text is for fscanf, which writes through a pointer: a double needs %lf
    // there and a float %f. fprintf receives floats as doubles, so the forms below use f for both.
    if (!withWidth)
        return integral ? "%d" : type == kTypeDouble ? "%lf" : "%f";
    if (!format)
        return integral ? "%d" : "%f";
    // Width 8 and 3 decimals give "%8.3f" for a floating variable and "%8d" for an integer one,
    // where the decimals are dropped.
    const std::string width = "%" + std::to_string(format->GetWidth());
    if (integral)
        return width + "d";
    const std::string precision = "." + std::to_string(format->GetDecimals());
    switch (code) {
    // A floating value under an integer format is rounded to a whole number by printf, not
    // reinterpreted as an int.
    case kFormatI: return width + ".0f";
    case kFormatE: return width + precision + "e";
    default: return width + precision + "f";
    }
}

std::string CodeGeneratorC::FormatText(const COperatorInput* op) {
    const int type = inout::VariableType(op);
    if (op->GetKind() == kKindInput)
        return ScalarFormat(inout::FormatAttribute(op), false, type);
    // A text goes after the conversion once there is one, else before it.
    std::string prefix;
    std::string body;
    bool hasText = false;
    // The target depends on whether the conversion has been met: text "x: ", format 8.3, then one
    // line feed puts "x: " in prefix and "%8.3f\n" in body.
    const auto add = [&prefix, &body](const std::string& text) { (body.empty() ? prefix : body) += text; };
    for (const CVelixObject* attribute : op->GetChildren()) {
        switch (attribute->GetKind()) {
        // For an array the body stays empty, so all its texts collect in prefix in attribute
        // order.
        case kKindAttributeFormat:
            // An array's values are written by their own statement.
            if (!inout::IsOnDomain(op))
                body = ScalarFormat(static_cast<const CInOutAttributeFormat*>(attribute), true, type);
            break;
        case kKindAttributeSTR:
            add(Repeated("\\n", static_cast<const COutAttributeNumber*>(attribute)->GetValue()));
            break;
        case kKindAttributeTAB:
        case kKindAttributeGAP:
            add(Repeated("\\t", static_cast<const COutAttributeNumber*>(attribute)->GetValue()));
            break;
        case kKindAttributeString:
            add(EscapeCFormat(static_cast<const COutAttributeString*>(attribute)->GetText()));
            // Any string attribute, whatever its text, suppresses the "name=" label added below.
            hasText = true;
            break;
        default: break;
        }
    }
    // The label is appended to prefix, after leading line feeds and tabs: one line feed and then
    // the format yield "\nx=%8.3f".
    if (!hasText)
        prefix += EscapeCFormat(inout::SourceVariableName(op)) + "=";
    return prefix + body;
}

// ---- Input and output ----

void CodeGeneratorC::WriteFormatted(const std::string& function, int32_t unit, const std::string& separator,
                                    const std::string& format, const std::string& rest) {
    CloseForStatement();
    StartLine();
    // This opens the C literal that rest must close. The format is inserted unchanged, so it must
    // already be escaped for C.
    WriteText(function + "(" + FileVariable(unit) + separator + "\"");
    WriteText(format);
    WriteLine(rest);
}

// The text itself serves as fprintf's format and no argument follows, so a literal percent sign
// must arrive doubled.
void CodeGeneratorC::EmitOutputString(int32_t unit, const std::string& text) {
    WriteFormatted("fprintf", unit, ",", text, "\\n\");");
}

void CodeGeneratorC::EmitOutputScalar(int32_t unit, const std::string& name, const std::string& format) {
    WriteFormatted("fprintf", unit, ",", format, "\\n\"," + name + ");");
}

// No address operator is added, so name must already be an address; EmitInputArray does add one,
// to the element it subscripts.
void CodeGeneratorC::EmitInputScalar(int32_t unit, const std::string& name, const std::string& format) {
    WriteFormatted("fscanf", unit, ", ", format, "\", " + name + ");");
}

void CodeGeneratorC::EmitInputArray(int32_t unit, const std::string& name, const std::string& format,
                                    const BoundsList& loopBounds) {
    WriteFormatted("fscanf", unit, ", ", format, "\", &" + name + SubscriptList(loopBounds) + ");");
}

std::string CodeGeneratorC::Subscript(const IndexBounds& dimension) {
    // A dimension of one point; two equal numbers alone may be the
    // placeholders of two different symbolic bounds.
    if (dimension.lower == dimension.upper && dimension.lowerText == dimension.upperText)
        return "0";
    // The brackets keep a compound bound whole: with lower bound K-1 the subscript is i-(K-1), not
    // i-K-1.
    if (!dimension.lowerText.empty())
        return dimension.indexName + "-(" + dimension.lowerText + ")";
    // Lower bound 1 gives i-1, 0 gives i and -2 gives i+2. Widening before the negation keeps the
    // smallest 32-bit value from overflowing.
    return dimension.indexName + SignedOffset(-int64_t{dimension.lower});
}

std::string CodeGeneratorC::SubscriptList(const BoundsList& bounds) {
    std::string text;
    for (const IndexBounds& dimension : bounds)
        text += "[" + Subscript(dimension) + "]";
    return text;
}

std::string CodeGeneratorC::IndexHeader(const BoundsList& outputOrder) {
    const size_t count = outputOrder.size();
    std::string text;
    for (size_t k = 0; k < count; ++k) {
        const IndexBounds& dimension = outputOrder[k];
        text += (k > 0 ? "," : "") + EscapeCFormat(dimension.indexName) + "=";
        // Written as k + 2 < count because count - 2 would wrap around for an unsigned count of 1.
        if (k + 2 < count) {
            // The outer indexes print their value, as wide as their largest.
            const int64_t largest = int64_t{dimension.upper} + dimension.shift;
            // A largest value of 12 gives %02d, so that headers line up. The caller must pass one
            // integer argument for each conversion, in the same order.
            text += "%0" + std::to_string(largest > 0 ? std::to_string(largest).size() : 1) + "d";
        } else {
            text += EscapeCFormat(dimension.GetLowerBaseText()) + ".." + EscapeCFormat(dimension.GetUpperBaseText());
        }
    }
    return text;
}

// domainOrder gives the subscripts in storage order, while outputOrder decides the header and the
// line ends; they may list the dimensions differently. A null op gets no header, a default format
// and four values per line.
void CodeGeneratorC::EmitOutputArray(int32_t unit, const std::string& name, const COperatorOutput* op,
                                     const BoundsList& domainOrder, const BoundsList& outputOrder) {
    const std::string file = FileVariable(unit);
    const size_t count = outputOrder.size();
    if (op && op->IsAll() && count > 0) {
        // The header of every matrix: where the last two output indexes (or
        // the only one) stand at their lower bounds.
        const IndexBounds& last = outputOrder[count - 1];
        if (count == 1) {
            EmitIf(last.indexName, kOpEqual, last.GetLowerText(), false);
        } else {
            const IndexBounds& row = outputOrder[count - 2];
            // Each comparison is handed over as a finished operand with kOpAnd as the relation,
            // giving if(i==1 && j==1) when both lower bounds are 1.
            EmitIf(row.indexName + "==" + row.GetLowerText(), kOpAnd, last.indexName + "==" + last.GetLowerText(),
                   false);
        }
        WriteText("fprintf(" + file + ", \"" + EscapeCFormat(inout::SourceVariableName(op)));
        WriteText("(" + IndexHeader(outputOrder) + ")=\\n\"");
        // Supplies the arguments for the %d conversions of IndexHeader: both loops use the same
        // limit and order, and the shift matches the one counted in the field width.
        for (size_t k = 0; k + 2 < count; ++k)
            WriteText(", " + outputOrder[k].indexName + "+" + std::to_string(outputOrder[k].shift));
        WriteLine(");");
    }
    CloseForStatement();
    StartLine();
    const CInOutAttributeFormat* format = op ? inout::FormatAttribute(op) : nullptr;
    const int type = op ? inout::VariableType(op) : kTypeNone;
    // The blank at the start of the format keeps neighbouring values apart even when a number
    // fills its whole width.
    WriteText("fprintf(" + file + ", \" " + ScalarFormat(format, true, type) + "\", ");
    WriteLine(name + SubscriptList(domainOrder) + ");");
    if (count == 0)
        return;
    // A line ends after every so many values and at the end of each row,
    // unless a whole row fits on one line.
    const IndexBounds& last = outputOrder[count - 1];
    // This number becomes the divisor in the emitted % test, so it must not be zero.
    const int perLine = op ? inout::ValuesPerLine(op) : 4;
    const int64_t points = last.GetConstantCount();
    if (points > 0 && points < perLine)
        return;
    // Builds the one-based place in the row: lower bound 1 gives i, 0 gives i+1, 3 gives i-2, and
    // a symbolic L gives i-(L)+1.
    std::string position = last.indexName;
    if (!last.lowerText.empty())
        position += "-(" + last.lowerText + ")+1";
    else
        position += SignedOffset(1 - int64_t{last.lower});
    // With bounds 1 to 10 and four values per line, lines end after 4, 8 and 10. The two tests
    // share one if, so a row whose last value also fills a line gets a single line feed.
    EmitIf("(" + position + ")%" + std::to_string(perLine) + "==0", kOpOr, last.indexName + "==" + last.GetUpperText(),
           false);
    WriteLine("fprintf(" + file + ", \"\\n\");");
}
