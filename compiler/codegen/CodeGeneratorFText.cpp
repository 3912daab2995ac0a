// The Fortran text of declarations, statements and input/output, in fixed
// form: a statement starts in column 7, continues after "     >" and never
// passes column 72.
#include <algorithm>
#include <cassert>
#include <cctype>
#include <string>
#include <string_view>

#include "codegen/CodeGeneratorF.h"
#include "codegen/GeneratedText.h"
#include "codegen/InOutQueries.h"
#include "model/Formula.h"
#include "model/FormulaText.h"
#include "model/InOutAttributes.h"
#include "model/OperatorObject.h"
#include "model/TypedValue.h"

namespace {

constexpr size_t kFixedFormLineWidth = 72;
// A line is broken after a "," only while more than this many columns remain.
constexpr size_t kBreakRoom = 10;
const std::string kStatementPrefix = "      ";
const std::string kContinuationPrefix = "     >";
constexpr size_t kPrefixWidth = 6;
constexpr char kQuote = '\'';

// A Fortran character constant holding `text`.
std::string Quoted(const std::string& text) { return "'" + generated_text::DoubleQuotes(text, kQuote) + "'"; }

// Whether a literal is open at the end of a line, judged after its prefix.
bool LiteralOpenInLine(const std::string& line) {
    return line.size() > kPrefixWidth && generated_text::LiteralOpenAfter(line.substr(kPrefixWidth), false, kQuote, 0);
}

bool IsNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

// Whether the sign at `at` belongs to the exponent of a number (1.0E+20).
bool IsExponentSign(std::string_view text, size_t at) {
    if (at < 2 || at >= text.size() || (text[at] != '+' && text[at] != '-'))
        return false;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[at - 1])));
    const char before = text[at - 2];
    return (letter == 'E' || letter == 'D') && (std::isdigit(static_cast<unsigned char>(before)) || before == '.');
}

// Whether a line may end between text[at - 1] and text[at] without
// splitting a name, a number or an operator word such as .GT.
bool EndsAToken(std::string_view text, size_t at) {
    return !(IsNameCharacter(text[at - 1]) && IsNameCharacter(text[at])) && !IsExponentSign(text, at) &&
           !IsExponentSign(text, at - 1);
}

// Where a piece that fills a whole line is cut: between two characters, at
// most `width` in and past its middle, that are not both part of one name or
// number and lie outside a literal; else at `width` exactly, so that the line
// ends in column 72 and a literal continues unchanged on the next line.
size_t HardCut(std::string_view rest, size_t width, bool literalOpen) {
    size_t cut = 0;
    bool open = literalOpen;
    for (size_t i = 0; i < width && i < rest.size(); ++i) {
        if (rest[i] == kQuote)
            open = !open;
        const size_t next = i + 1;
        if (!open && next < rest.size() && rest[next] != kQuote && EndsAToken(rest, next))
            cut = next;
    }
    return cut > width / 2 ? cut : width;
}

// The label field: the number right-aligned in five columns and a blank.
std::string LabelField(int32_t label) {
    if (label < 0 || label > 99999)
        return "Number_too_long ";
    const std::string digits = std::to_string(label);
    return std::string(5 - digits.size(), ' ') + digits + " ";
}

std::string JumpTarget(int32_t label) { return label < 0 || label > 99999 ? "Number_too_long" : std::to_string(label); }

// WRITE to unit 0 means the standard output.
int32_t WriteUnit(int32_t unit) { return unit == 0 ? 6 : unit; }

// The decimal digits of the widest bound, with its sign.
size_t NumberWidth(const IndexBounds& bounds) {
    return std::max(std::to_string(bounds.lower).size(), std::to_string(bounds.upper).size());
}

}  // namespace

// ---- Text operations ----

std::string CodeGeneratorF::ModText(const std::string& left, const std::string& right) const {
    return "MOD(" + left + ", " + right + ")";
}

std::string CodeGeneratorF::ConversionText(TypeCode type, const std::string& expression) const {
    switch (type) {
    case kTypeCodeDouble: return "DBLE(" + expression + ")";
    case kTypeCodeInteger: return "INT(" + expression + ")";
    default: return "REAL(" + expression + ")";
    }
}

std::string CodeGeneratorF::ConstantText(const TypedValue& value) const {
    switch (value.GetTag()) {
    case kTypeReal: return RealConstantText(value.ToReal(), kLanguageFortran);
    case kTypeInteger: return IntegerConstantText(value.ToInteger());
    case kTypeDouble: return DoubleConstantText(value.ToDouble(), kLanguageFortran);
    case kTypeLogical: return value.ToBool() ? ".TRUE." : ".FALSE.";
    default: return std::string();
    }
}

std::string CodeGeneratorF::OperatorText(int32_t operatorCode) const {
    switch (operatorCode) {
    case kOpEqual: return ".EQ.";
    case kOpNotEqual: return ".NE.";
    case kOpGreater: return ".GT.";
    case kOpLess: return ".LT.";
    case kOpGreaterEqual: return ".GE.";
    case kOpLessEqual: return ".LE.";
    case kOpAnd: return ".AND.";
    case kOpOr: return ".OR.";
    case kOpNot: return ".NOT.";
    default: return ".unsupported_type.";
    }
}

std::string CodeGeneratorF::ExtentText(const IndexBounds& bounds) const {
    return "(" + generated_text::ExtentBody(bounds) + ")";
}

std::string CodeGeneratorF::SizeText(const BoundsList& bounds) const {
    return generated_text::ProductOfExtents(bounds);
}

std::string CodeGeneratorF::TypeName(TypeCode type) const {
    switch (type) {
    case kTypeCodeReal: return "REAL";
    case kTypeCodeInteger:
    case kTypeCodeMPIStatus:
    case kTypeCodeMPIRequest:
    case kTypeCodeMPIComm: return "INTEGER";
    case kTypeCodeDouble: return "DOUBLE PRECISION";
    case kTypeCodeLogical: return "LOGICAL";
    case kTypeCodeNone:
    case kTypeCodeCharacter:
    case kTypeCodeVoid:
    case kTypeCodeFile: break;
    }
    return "?unsupported_type?";
}

// ---- Lines ----

void CodeGeneratorF::AppendToLine(LinePosition position, std::string& line, const std::string& text) {
    if (line.size() + text.size() <= kFixedFormLineWidth) {
        line += text;
        return;
    }
    // What is not yet on a line.
    std::string_view rest = text;
    bool literalOpen = LiteralOpenInLine(line);
    while (line.size() + rest.size() > kFixedFormLineWidth) {
        // A break after a "," inside a character constant would pad the
        // constant with blanks up to column 72, so such commas do not count.
        size_t piece = 0;
        if (line.size() + kBreakRoom < kFixedFormLineWidth) {
            const size_t k = generated_text::LastBreakIndex(rest, kFixedFormLineWidth - 1 - line.size(), ",",
                                                            literalOpen, kQuote, 0);
            if (k != std::string::npos)
                piece = k + 1;
        }
        if (piece == 0 && line.size() <= kPrefixWidth)
            piece = HardCut(rest, kFixedFormLineWidth - line.size(), literalOpen);
        const std::string_view head = rest.substr(0, piece);
        line += head;
        InsertLine(position, line);
        literalOpen = generated_text::LiteralOpenAfter(head, literalOpen, kQuote, 0);
        rest.remove_prefix(head.size());
        line = kContinuationPrefix;
    }
    line += rest;
}

void CodeGeneratorF::WriteTypeName(TypeCode type) { WriteText(TypeName(type)); }

void CodeGeneratorF::WriteText(const std::string& text) { AppendToLine(lines_.end(), currentLine_, text); }

void CodeGeneratorF::StartStatement() { WriteText(kStatementPrefix); }

void CodeGeneratorF::StartStatementUnlessPending() {
    if (currentLine_.empty())
        StartStatement();
}

void CodeGeneratorF::FlushLine() {
    AppendLine(currentLine_);
    currentLine_.clear();
}

void CodeGeneratorF::WriteLine(const std::string& text) {
    WriteText(text);
    FlushLine();
}

void CodeGeneratorF::WriteStatement(const std::string& text) {
    StartStatement();
    WriteLine(text);
}

void CodeGeneratorF::InsertStatement(LinePosition position, const std::string& start, const TextList& pieces) {
    std::string line = start;
    for (const std::string& piece : pieces)
        AppendToLine(position, line, piece);
    InsertLine(position, line);
}

// ---- Comments ----

void CodeGeneratorF::EmitComment(const std::string& text) {
    CloseUnitHead();
    AppendLine("C " + generated_text::CommentText(text));
}

void CodeGeneratorF::EmitSpecComment(const std::string& text) {
    CloseUnitHead();
    for (const std::string& line : generated_text::SpecCommentLines(text))
        AppendLine(line);
}

// ---- Program units ----

void CodeGeneratorF::CloseUnitHead() {
    switch (unitHeadState_) {
    case kHeadWithoutParameter: WriteLine(functionHead_ ? "()" : ""); break;
    case kHeadWithParameter: WriteLine(")"); break;
    case kNoUnit:
    case kBodyOpen: return;
    }
    functionHead_ = false;
    includePoint_ = lines_.insert(lines_.end(), std::string());
    declarationPoint_ = lines_.insert(lines_.end(), std::string());
    unitHeadState_ = kBodyOpen;
}

void CodeGeneratorF::EmitStartMainPart(const std::string& name) {
    CloseUnitHead();
    StartStatement();
    WriteText("PROGRAM " + name);
    unitHeadState_ = kHeadWithoutParameter;
    CloseUnitHead();
}

void CodeGeneratorF::EmitStartPart(const std::string& name, int32_t linkage) {
    CloseUnitHead();
    StartStatement();
    WriteText("SUBROUTINE " + name);
    unitHeadState_ = kHeadWithoutParameter;
}

void CodeGeneratorF::EmitStartFunction(const std::string& name, TypeCode resultType, int32_t linkage) {
    CloseUnitHead();
    StartStatement();
    WriteTypeName(resultType);
    WriteText(" FUNCTION ");
    WriteText(name);
    unitHeadState_ = kHeadWithoutParameter;
    functionHead_ = true;
}

void CodeGeneratorF::EmitEndMainPart() {
    CloseUnitHead();
    WriteFormats();
    WriteStatement("END");
    EndUnit();
}

void CodeGeneratorF::EmitEndPart() {
    CloseUnitHead();
    WriteFormats();
    WriteStatement("RETURN");
    WriteStatement("END");
    EndUnit();
}

void CodeGeneratorF::EmitEndFunction(const std::string& resultName) { EmitEndPart(); }

void CodeGeneratorF::EndUnit() {
    for (const generated_text::DeclarationGroup& group : generated_text::GroupDeclarations(declaredNames_)) {
        std::string start = kStatementPrefix + TypeName(group.type) + " ";
        if (group.kind == kStoragePointer)
            start += ", ALLOCATABLE :: ";
        else if (group.kind == kStorageStatic)
            start += ", SAVE :: ";
        TextList pieces;
        declaredNames_.ForEach([&](TypeCode type, StorageKind kind, std::string_view declarator) {
            if (type == group.type && kind == group.kind)
                pieces.push_back((pieces.empty() ? "" : ",") + std::string(declarator));
        });
        InsertStatement(declarationPoint_, start, pieces);
    }
    declaredNames_.Clear();
    if (!externalNames_.empty()) {
        TextList pieces;
        for (const std::string& name : externalNames_)
            pieces.push_back((pieces.empty() ? "" : ",") + name);
        InsertStatement(declarationPoint_, kStatementPrefix + "EXTERNAL ", pieces);
        externalNames_.clear();
    }
    WriteEquivalences();
    unitHeadState_ = kNoUnit;
}

// ---- Declarations ----

std::string CodeGeneratorF::DeclaredBounds(const BoundsList& dimensions) {
    if (dimensions.empty())
        return std::string();
    std::string text = "(";
    for (const IndexBounds& dimension : dimensions) {
        if (text.size() > 1)
            text += ", ";
        const std::string upper = dimension.GetUpperText();
        if (!dimension.lowerText.empty())
            text += dimension.lowerText + ":" + upper;
        else if (dimension.lower != 1)
            text += IntegerConstantText(dimension.lower) + ":" + upper;
        else
            text += upper;
    }
    return text + ")";
}

std::string CodeGeneratorF::DeferredShape(const BoundsList& dimensions) {
    // An allocatable scalar has no shape at all.
    if (dimensions.empty())
        return std::string();
    std::string text = "(:";
    for (size_t i = 1; i < dimensions.size(); ++i)
        text += ", :";
    return text + ")";
}

void CodeGeneratorF::EmitFormalVariable(TypeCode type, const std::string& name, const BoundsList& bounds,
                                        int32_t parameterKind) {
    EmitFormalVariablePtr(type, name, bounds);
}

void CodeGeneratorF::EmitFormalVariablePtr(TypeCode type, const std::string& name, const BoundsList& bounds) {
    WriteText(unitHeadState_ == kHeadWithoutParameter ? "(" : ", ");
    WriteText(name);
    unitHeadState_ = kHeadWithParameter;
    declaredNames_.Add(type, name + DeclaredBounds(bounds), kStoragePlain);
}

void CodeGeneratorF::EmitInclude(const std::string& file) {
    CloseUnitHead();
    InsertLine(includePoint_, kStatementPrefix + "INCLUDE " + Quoted(file));
}

void CodeGeneratorF::EmitVariable(TypeCode type, const std::string& name, StorageKind kind,
                                  const std::string& initialValue, bool inPlace, const BoundsList& bounds) {
    std::string declarator = name + DeclaredBounds(bounds);
    if (type == kTypeCodeMPIStatus)
        declarator += "(MPI_STATUS_SIZE)";
    declaredNames_.Add(type, declarator, kStorageStatic);
}

void CodeGeneratorF::EmitVariablePtr(TypeCode type, const std::string& name, StorageKind kind,
                                     const std::string& initialValue, bool inPlace, const BoundsList& bounds) {
    declaredNames_.Add(type, name + DeferredShape(bounds), kStoragePointer);
}

void CodeGeneratorF::EmitConstant(const std::string& name, const std::string& value, TypeCode type) {
    CloseUnitHead();
    InsertStatement(declarationPoint_, kStatementPrefix + TypeName(type) + ", PARAMETER :: " + name, {"=" + value});
}

void CodeGeneratorF::EmitCommon(const std::string& blockName, const TextList& memberNames) {
    CloseUnitHead();
    TextList pieces;
    if (!blockName.empty())
        pieces.push_back("/" + blockName + "/");
    for (size_t i = 0; i < memberNames.size(); ++i)
        pieces.push_back((i ? "," : "") + memberNames[i]);
    InsertStatement(declarationPoint_, kStatementPrefix + "COMMON ", pieces);
}

// Subroutines need no declaration.
void CodeGeneratorF::EmitExternalPart(const std::string& name, const std::vector<ArrayDescriptor>& parameters,
                                      int32_t linkage) {
    DeclareExternal(name);
}

bool CodeGeneratorF::DeclareExternal(const std::string& name) {
    const auto sameName = [&name](const std::string& known) {
        return known.size() == name.size() && std::equal(name.begin(), name.end(), known.begin(), [](char a, char b) {
                   return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
               });
    };
    if (std::any_of(externalNames_.begin(), externalNames_.end(), sameName))
        return false;
    externalNames_.push_back(name);
    return true;
}

// A function that a unit calls is given its type, so that no call relies on
// implicit typing; Fortran names ignore case, so one declaration serves all
// spellings.
void CodeGeneratorF::EmitExternalFunction(const std::string& name, const std::vector<ArrayDescriptor>& parameters,
                                          TypeCode resultType, int32_t linkage) {
    if (DeclareExternal(name))
        declaredNames_.Add(resultType, name, kStoragePlain);
}

// ---- Statements ----

void CodeGeneratorF::EmitAllocate(TypeCode type, const std::string& name, bool host, const BoundsList& bounds) {
    CloseUnitHead();
    WriteStatement("ALLOCATE (" + name + DeclaredBounds(bounds) + ")");
}

void CodeGeneratorF::EmitDeallocate(const std::string& name, bool host) {
    CloseUnitHead();
    WriteStatement("DEALLOCATE (" + name + ")");
}

// Loops close a pending head too: a unit may start with a loop.
void CodeGeneratorF::EmitFor(const std::string& loopVariable, const IndexBounds& bounds, const std::string& step) {
    CloseUnitHead();
    StartStatement();
    WriteText("DO " + loopVariable + " = " + bounds.GetLowerText() + ", ");
    WriteText(bounds.GetUpperText());
    if (!step.empty())
        WriteText(", " + step);
    FlushLine();
}

void CodeGeneratorF::EmitEndFor() {
    CloseUnitHead();
    WriteStatement("ENDDO");
}

void CodeGeneratorF::EmitLabel(int32_t label) {
    CloseUnitHead();
    WriteText(LabelField(label));
    WriteLine("CONTINUE");
}

void CodeGeneratorF::EmitGoto(int32_t label) {
    CloseUnitHead();
    StartStatementUnlessPending();
    WriteLine("GOTO " + JumpTarget(label));
}

void CodeGeneratorF::EmitIf(const std::string& left, int32_t relation, const std::string& right, bool negate) {
    CloseUnitHead();
    StartStatement();
    WriteText(negate ? "IF (.NOT.(" : "IF (");
    WriteText(left);
    if (relation != kRelationNone) {
        WriteText(" " + OperatorText(relation) + " ");
        WriteText(right);
    }
    WriteText(negate ? ")) " : ") ");
}

void CodeGeneratorF::EmitIfThen(const std::string& left, int32_t relation, const std::string& right, bool negate) {
    EmitIf(left, relation, right, negate);
    WriteLine("THEN");
}

void CodeGeneratorF::EmitElse() {
    CloseUnitHead();
    WriteStatement("ELSE");
}

void CodeGeneratorF::EmitEndIf() {
    CloseUnitHead();
    WriteStatement("END IF");
}

void CodeGeneratorF::EmitCall(const std::string& name, const TextList& arguments) {
    CloseUnitHead();
    StartStatementUnlessPending();
    WriteText("CALL " + name);
    for (size_t i = 0; i < arguments.size(); ++i)
        WriteText((i ? "," : "(") + arguments[i]);
    WriteLine(arguments.empty() ? "" : ")");
}

void CodeGeneratorF::EmitExpression(const std::string& statement) {
    CloseUnitHead();
    StartStatementUnlessPending();
    WriteLine(statement);
}

// ---- Temporary arrays ----

void CodeGeneratorF::WriteEquivalences() {
    TextList pieces;
    for (const TempArraySlot& slot : tempArrays_) {
        if (slot.arrays.size() < 2)
            continue;
        for (size_t i = 0; i < slot.arrays.size(); ++i) {
            const std::string separator = i ? ", " : pieces.empty() ? "" : "), (";
            pieces.push_back(separator + slot.arrays[i].name);
        }
    }
    tempArrays_.clear();
    if (pieces.empty())
        return;
    pieces.push_back(")");
    InsertStatement(declarationPoint_, kStatementPrefix + "EQUIVALENCE (", pieces);
}

// ---- Formats ----

int32_t CodeGeneratorF::FormatLabel(const std::string& formatText) {
    const auto found = formatLabels_.find(formatText);
    if (found != formatLabels_.end())
        return found->second;
    const int32_t label = NewLabel();
    formatLabels_.emplace(formatText, label);
    return label;
}

void CodeGeneratorF::WriteFormats() {
    for (const auto& [text, label] : formatLabels_) {
        WriteText(LabelField(label));
        WriteText("FORMAT (");
        WriteText(text);
        WriteLine(")");
    }
    formatLabels_.clear();
}

// The letter follows the variable's type where the attribute's letter would
// stop the program at run time: Fortran reads and writes INTEGER values only
// with I and LOGICAL values only with L.
std::string CodeGeneratorF::FormatDescriptor(const CInOutAttributeFormat* format, int variableType) {
    const std::string width = std::to_string(format->GetWidth());
    const std::string precision = width + "." + std::to_string(format->GetDecimals());
    if (variableType == kTypeLogical)
        return "L" + width;
    if (variableType == kTypeInteger)
        return "I" + width;
    switch (format->GetCode()) {
    case kFormatI:
        // A REAL or DOUBLE value in an integer's width.
        return variableType == kTypeNone ? "I" + width : "F" + width + ".0";
    case kFormatF: return "F" + precision;
    case kFormatE: return "E" + precision;
    case kFormatD: return "D" + precision;
    }
    return std::string();
}

std::string CodeGeneratorF::FormatText(const COperatorInput* op) {
    std::string prefix = "1X";
    std::string body;
    bool hasText = false;
    const auto add = [&](const std::string& text) { (body.empty() ? prefix : body) += text; };
    for (const CVelixObject* attribute : op->GetChildren()) {
        switch (attribute->GetKind()) {
        case kKindAttributeFormat: {
            const std::string descriptor =
                FormatDescriptor(static_cast<const CInOutAttributeFormat*>(attribute), inout::VariableType(op));
            if (op->GetKind() == kKindInput)
                return ReaderName(inout::VariableType(op));
            if (!inout::IsOnDomain(op))
                body = descriptor;
            break;
        }
        case kKindAttributeSTR: {
            // STR 0 asks no new line; "1X" alone after "1X" would need a comma.
            const int count = static_cast<const COutAttributeNumber*>(attribute)->GetValue();
            if (count > 0)
                add(std::string(count, '/') + "1X");
            break;
        }
        case kKindAttributeTAB:
        case kKindAttributeGAP: {
            // A count of 0 moves nothing, as in C; T0 is no edit descriptor.
            const int count = static_cast<const COutAttributeNumber*>(attribute)->GetValue();
            if (count > 0)
                add(",T" + std::to_string(count));
            break;
        }
        case kKindAttributeString:
            add("," + Quoted(static_cast<const COutAttributeString*>(attribute)->GetText()));
            hasText = true;
            break;
        default: break;
        }
    }
    if (!hasText)
        prefix += "," + Quoted(inout::SourceVariableName(op) + "=");
    return prefix + (body.empty() ? "" : "," + body);
}

std::string CodeGeneratorF::IndexNameList(const BoundsList& dimensions) {
    std::string text;
    for (const IndexBounds& dimension : dimensions)
        text += (text.empty() ? "" : ", ") + dimension.indexName;
    return text;
}

std::string CodeGeneratorF::ImpliedDoTail(const BoundsList& dimensions) {
    std::string text;
    for (auto dimension = dimensions.rbegin(); dimension != dimensions.rend(); ++dimension)
        text += ", " + dimension->indexName + "=" + dimension->GetLowerText() + "," + dimension->GetUpperText() + ")";
    return text;
}

std::string CodeGeneratorF::IndexHeader(const BoundsList& outputOrder) {
    std::string text;
    const size_t m = outputOrder.size();
    for (size_t k = 0; k < m; ++k) {
        const IndexBounds& dimension = outputOrder[k];
        text += (k ? "," : "") + dimension.indexName + "=";
        if (k + 2 < m)
            text += "',I" + std::to_string(NumberWidth(dimension)) + ",'";
        else
            text += dimension.GetLowerBaseText() + ".." + dimension.GetUpperBaseText();
    }
    return text;
}

std::string CodeGeneratorF::ArrayFormat(const COperatorOutput* op, const BoundsList& outputOrder) const {
    assert(!outputOrder.empty() && "an array output has at least one dimension");
    const CInOutAttributeFormat* format = inout::FormatAttribute(op);
    const std::string descriptor = format ? FormatDescriptor(format, inout::VariableType(op)) : std::string();
    const int64_t perLine = inout::ValuesPerLine(op);
    const size_t m = outputOrder.size();
    const int64_t points = outputOrder[m - 1].GetCount();
    const int64_t wholeLines = points / perLine;
    const int64_t remainder = points % perLine;
    const std::string rows = m >= 2 ? std::to_string(outputOrder[m - 2].GetCount()) : std::string();

    std::string body = rows.empty() ? "" : "(";
    if (wholeLines > 0)
        body += std::to_string(wholeLines) + "(1X," + std::to_string(perLine) + descriptor + "/)";
    if (remainder > 0)
        body += std::string(wholeLines > 0 ? "," : "") + "1X," + (remainder > 1 ? std::to_string(remainder) : "") +
                descriptor;
    if (!rows.empty())
        body += "/)";
    if (!op->IsAll())
        return rows.empty() ? body : "(" + rows + body + ")";
    // The text is one group, so format reversion writes the header again
    // for the next values of the outer indexes.
    return "(1X,'" + inout::SourceVariableName(op) + "(" + IndexHeader(outputOrder) + ")='/" + rows + body + ")";
}

// ---- Input and output ----

std::string CodeGeneratorF::TransferHead(const char* verb, int32_t unit, const std::string& formatText) {
    return std::string(verb) + "(" + std::to_string(unit) + "," + std::to_string(FormatLabel(formatText)) + ")";
}

// A unit that runs again (a part called twice, or from inside an iteration)
// appends to what its earlier runs wrote; only the first open of the run
// starts the file afresh. The flag takes the unit's reserved file name.
void CodeGeneratorF::EmitOpenFileWrite(int32_t unit, const std::string& fileName) {
    CloseUnitHead();
    const std::string written = "file" + std::to_string(unit);
    const std::string declarator = written + " = 0";
    const bool declared =
        declaredNames_.AnyOf([&](TypeCode, std::string_view declared) { return declared == declarator; });
    if (!declared)
        declaredNames_.Add(kTypeCodeInteger, declarator, kStorageStatic);
    const std::string open = "OPEN(UNIT=" + std::to_string(unit) + ",FILE=" + Quoted(fileName) + ",";
    EmitIfThen(written, kOpEqual, "0", false);
    WriteStatement(open + "STATUS='REPLACE')");
    EmitElse();
    WriteStatement(open + "POSITION='APPEND')");
    EmitEndIf();
    WriteStatement(written + " = 1");
}

// A data file that cannot be opened stops the program with its name and
// exit code 1.
void CodeGeneratorF::EmitOpenFileRead(int32_t unit, const std::string& fileName) {
    CloseUnitHead();
    const int32_t failed = NewLabel();
    const int32_t opened = NewLabel();
    StartStatement();
    WriteText("OPEN(UNIT=" + std::to_string(unit) + ",FILE=" + Quoted(fileName) + ",");
    WriteLine("STATUS='OLD',ERR=" + std::to_string(failed) + ")");
    WriteStatement("GOTO " + std::to_string(opened));
    WriteText(LabelField(failed));
    WriteLine(TransferHead("WRITE", 6, Quoted("Error while open file '" + fileName + "'")));
    WriteStatement("STOP 1");
    EmitLabel(opened);
    readUnits_.insert(unit);
    WriteStatement("CALL VXOPEN(" + std::to_string(unit) + ")");
}

void CodeGeneratorF::EmitCloseFile(int32_t unit) {
    CloseUnitHead();
    WriteStatement("CLOSE(" + std::to_string(unit) + ")");
}

void CodeGeneratorF::EmitOutputString(int32_t unit, const std::string& text) {
    CloseUnitHead();
    StartStatement();
    WriteLine(TransferHead("WRITE", WriteUnit(unit), text));
}

void CodeGeneratorF::EmitOutputScalar(int32_t unit, const std::string& name, const std::string& format) {
    CloseUnitHead();
    StartStatement();
    WriteText(TransferHead("WRITE", WriteUnit(unit), format) + " ");
    WriteLine(name);
}

// Input goes through reading routines written at the end of the file: they
// take the values one after another as C's fscanf takes them, where
// Fortran's READ starts a new line at every statement (list-directed) or
// reads fixed columns (formatted).
void CodeGeneratorF::EmitInputScalar(int32_t unit, const std::string& name, const std::string& reader) {
    CloseUnitHead();
    StartStatementUnlessPending();
    WriteText("CALL " + reader + "(" + std::to_string(unit) + ",");
    WriteLine(name + ")");
}

void CodeGeneratorF::EmitInputArray(int32_t unit, const std::string& name, const std::string& reader,
                                    const BoundsList& loopBounds) {
    CloseUnitHead();
    for (const IndexBounds& dimension : loopBounds)
        EmitFor(dimension.indexName, dimension, std::string());
    EmitInputScalar(unit, name + "(" + IndexNameList(loopBounds) + ")", reader);
    for (size_t i = 0; i < loopBounds.size(); ++i)
        EmitEndFor();
}

void CodeGeneratorF::EmitOutputArray(int32_t unit, const std::string& name, const COperatorOutput* op,
                                     const BoundsList& domainOrder, const BoundsList& outputOrder) {
    const int32_t label = FormatLabel(ArrayFormat(op, outputOrder));
    CloseUnitHead();
    StartStatement();
    WriteText("WRITE(" + std::to_string(WriteUnit(unit)) + "," + std::to_string(label) + ") ");
    const std::string element = name + "(" + IndexNameList(domainOrder) + ")";
    // The loops of a conditional domain stand around the statement.
    if (inout::HasParentDomain(op)) {
        WriteLine(element);
        return;
    }
    const size_t m = outputOrder.size();
    const size_t outer = m < 2 ? 0 : m - 2;
    std::string head(outer, '(');
    if (op->IsAll())
        for (size_t i = 0; i + 2 < m; ++i)
            head += outputOrder[i].indexName + ",";
    WriteText(head + std::string(m - outer, '(') + element);
    WriteLine(ImpliedDoTail(outputOrder));
}

std::string CodeGeneratorF::ReaderName(int type) {
    switch (type) {
    case kTypeInteger: return "VXRDI";
    case kTypeDouble: return "VXRDD";
    case kTypeLogical: return "VXRDL";
    default: return "VXRDR";
    }
}

// The reading routines take the values as C's fscanf does, so that both
// languages read the same numbers from the same file: blanks, tabs and line
// ends are skipped, and a number ends where its text ends, also when the next
// one follows without a blank (" 1.5E+00-2.0E+00", as E fields are written
// side by side). VXOPEN starts a unit afresh, VXPEEK answers its next
// character without taking it (CHAR(0) at the end of the file), VXTAKE takes
// it, and VXSCAN takes the longest text that an INTEGER or a REAL begins with
// and tells how much of it is a number; one routine per type reads the value
// from that text. Where no number stands the variable keeps its value and
// nothing more is taken, as with fscanf. An exponent may also be written
// with D, as Fortran writes DOUBLE values; an INTEGER keeps the low 32 bits
// of a longer one, as C's %d; a LOGICAL is read as an INTEGER, not 0 meaning
// true. The line buffers of the units lie in a COMMON block.
void CodeGeneratorF::EmitFileEnd() {
    if (readUnits_.empty())
        return;
    const std::string units =
        "(" + std::to_string(*readUnits_.begin()) + ":" + std::to_string(*readUnits_.rbegin()) + ")";
    const TextList buffer{"      CHARACTER*1025 B" + units, "      INTEGER P" + units + ", L" + units,
                          "      COMMON /VXINBF/ P, L, B"};
    const auto add = [this](const TextList& text) {
        for (const std::string& line : text)
            AppendLine(line);
    };
    add({"", "      SUBROUTINE VXOPEN(U)", "      INTEGER U"});
    add(buffer);
    add({"      P(U) = 1", "      L(U) = 0", "      RETURN", "      END"});
    add({"", "      SUBROUTINE VXPEEK(U, C)", "      INTEGER U, S", "      CHARACTER C"});
    add(buffer);
    add({"   10 IF (P(U) .GT. L(U)) THEN", "        READ(U,'(A)',ADVANCE='NO',SIZE=L(U),IOSTAT=S) B(U)(1:1024)",
         "        P(U) = 1", "        IF (IS_IOSTAT_EOR(S)) THEN", "          L(U) = L(U) + 1",
         "          B(U)(L(U):L(U)) = ' '", "        ELSE IF (S .NE. 0) THEN", "          L(U) = 0",
         "          C = CHAR(0)", "          RETURN", "        END IF", "        GOTO 10", "      END IF",
         "      C = B(U)(P(U):P(U))", "      RETURN", "      END"});
    add({"", "      SUBROUTINE VXTAKE(U, C, T, M)", "      INTEGER U, M", "      CHARACTER C",
         "      CHARACTER*(*) T"});
    add(buffer);
    add({"      M = M + 1", "      IF (M .LE. LEN(T)) T(M:M) = C", "      P(U) = P(U) + 1", "      CALL VXPEEK(U, C)",
         "      RETURN", "      END"});
    // Takes digits while they come, each making the text a number up to it.
    const auto digits = [](int label, const std::string& indent) {
        return TextList{"   " + std::to_string(label) + " " + indent + "IF (C .GE. '0' .AND. C .LE. '9') THEN",
                        "        " + indent + "CALL VXTAKE(U, C, T, M)", "        " + indent + "N = M",
                        "        " + indent + "GOTO " + std::to_string(label), "      " + indent + "END IF"};
    };
    add({"", "      SUBROUTINE VXSCAN(U, K, T, N)", "      INTEGER U, K, N, M, I, J", "      CHARACTER*(*) T",
         "      CHARACTER C", "      CHARACTER*8 W"});
    add(buffer);
    add({"      T = ' '", "      N = 0", "      M = 0", "   10 CALL VXPEEK(U, C)", "      I = ICHAR(C)",
         "      IF (C .EQ. ' ' .OR. (I .GE. 9 .AND. I .LE. 13)) THEN", "        P(U) = P(U) + 1", "        GOTO 10",
         "      END IF", "      IF (C .EQ. '+' .OR. C .EQ. '-') CALL VXTAKE(U, C, T, M)", "      W = ' '",
         "      IF (K .EQ. 2 .AND. (C .EQ. 'I' .OR. C .EQ. 'i')) W = 'INFINITY'",
         "      IF (K .EQ. 2 .AND. (C .EQ. 'N' .OR. C .EQ. 'n')) W = 'NAN'", "      IF (W .NE. ' ') GOTO 50"});
    add(digits(20, ""));
    add({"      IF (K .EQ. 1) GOTO 90", "      IF (C .EQ. '.') THEN", "        CALL VXTAKE(U, C, T, M)"});
    add(digits(30, "  "));
    add({"      END IF", "      IF (N .EQ. 0) GOTO 90", "      IF (INDEX('EeDd', C) .GT. 0) THEN",
         "        CALL VXTAKE(U, C, T, M)", "        IF (C .EQ. '+' .OR. C .EQ. '-') CALL VXTAKE(U, C, T, M)"});
    add(digits(40, "  "));
    add({"      END IF", "      GOTO 90", "C     INF, INFINITY and NAN in either case; a part of INFINITY",
         "C     longer than INF is no number.", "   50 J = 0", "   60 IF (J .LT. LEN_TRIM(W)) THEN",
         "        I = ICHAR(C)", "        IF (C .GE. 'a' .AND. C .LE. 'z') I = I - 32",
         "        IF (I .EQ. ICHAR(W(J+1:J+1))) THEN", "          CALL VXTAKE(U, C, T, M)", "          J = J + 1",
         "          IF (J .EQ. 3 .OR. J .EQ. 8) N = M", "          IF (J .EQ. 4) N = 0", "          GOTO 60",
         "        END IF", "      END IF", "   90 N = MIN(N, LEN(T))", "      RETURN", "      END"});
    const struct {
        const char* name;
        const char* type;
    } readers[] = {{"VXRDR", "REAL"}, {"VXRDD", "DOUBLE PRECISION"}};
    for (const auto& reader : readers) {
        add({"", std::string("      SUBROUTINE ") + reader.name + "(U, X)", "      INTEGER U, N",
             std::string("      ") + reader.type + " X", "      CHARACTER*1024 T", "      CALL VXSCAN(U, 2, T, N)",
             "      IF (N .GT. 0) READ(T(1:N),*) X", "      RETURN", "      END"});
    }
    add({"", "      SUBROUTINE VXRDN(U, X, N)", "      INTEGER U, X, N, S", "      INTEGER*8 K",
         "      CHARACTER*1024 T", "      CALL VXSCAN(U, 1, T, N)", "      IF (N .EQ. 0) RETURN",
         "      READ(T(1:N),*,IOSTAT=S) K", "      IF (S .NE. 0) THEN", "        K = HUGE(K)",
         "        IF (T(1:1) .EQ. '-') K = -K - 1", "      END IF", "      K = MODULO(K, 4294967296_8)",
         "      IF (K .GE. 2147483648_8) K = K - 4294967296_8", "      X = INT(K)", "      RETURN", "      END"});
    add({"", "      SUBROUTINE VXRDI(U, X)", "      INTEGER U, X, N", "      CALL VXRDN(U, X, N)", "      RETURN",
         "      END"});
    add({"", "      SUBROUTINE VXRDL(U, X)", "      INTEGER U, I, N", "      LOGICAL X", "      CALL VXRDN(U, I, N)",
         "      IF (N .GT. 0) X = I .NE. 0", "      RETURN", "      END"});
}
