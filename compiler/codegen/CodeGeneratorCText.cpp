// The C text rules: how a line is composed, indented and broken, the answers
// of the text operations, and everything that is not a statement: program
// units with their parameters and declarations, named constants, external
// declarations, includes and comments.
#include <algorithm>
#include <cassert>
#include <cctype>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>

#include "codegen/CLexical.h"
#include "codegen/CodeGeneratorC.h"
#include "codegen/GeneratedText.h"
#include "model/Formula.h"
#include "model/FormulaText.h"
#include "model/ScopeObjects.h"
#include "model/TypedValue.h"
#include "model/VariableObject.h"

namespace {

// The widest line, and the room that must be left on a line to break it.
constexpr long kCLineWidth = 120;
constexpr long kMinimumRoom = 10;
const char* const kBreakCharacters = ",+-*/([";

// The word and a blank after it; nothing for an empty word.
void AppendWord(std::string& text, const std::string& word) {
    if (word.empty())
        return;
    text += word;
    text += ' ';
}

// The bracketed extents of the dimensions from `first` up to `last`.
void AppendDimensions(std::string& text, BoundsList::const_iterator first, BoundsList::const_iterator last) {
    for (; first != last; ++first) {
        text += '[';
        generated_text::AppendExtentBody(text, *first);
        text += ']';
    }
}

// The identifier of a "#define" name, which may carry macro parameters.
std::string MacroIdentifier(const std::string& name) { return name.substr(0, name.find_first_of("( \t")); }

// A floating constant that is finite is written with the digits that read
// back as its value; infinite and undefined values have no literal and are
// written as the macros of <math.h>.
std::optional<std::string> NonFiniteText(double value, const char* infinity) {
    if (std::isnan(value))
        return std::string("NAN");
    if (std::isinf(value))
        return value > 0 ? infinity : "(-" + std::string(infinity) + ")";
    return std::nullopt;
}

}  // namespace

// ---- Text operations ----

std::string CodeGeneratorC::ModText(const std::string& left, const std::string& right) const {
    // The right operand is bracketed unless it is one name or number, so that
    // a product or sum stays whole after "%".
    const bool simple =
        !right.empty() && right.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.") ==
                              std::string::npos;
    return "(" + left + ")%" + (simple ? right : "(" + right + ")");
}

std::string CodeGeneratorC::ConversionText(TypeCode type, const std::string& expression) const {
    const bool plain = std::all_of(expression.begin(), expression.end(),
                                   [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '.'; });
    return "(" + TypeName(type) + ")" + (plain ? expression : "(" + expression + ")");
}

std::string CodeGeneratorC::ConstantText(const TypedValue& value) const {
    switch (value.GetTag()) {
    case kTypeReal:
        return NonFiniteText(value.ToReal(), "HUGE_VALF").value_or(RealConstantText(value.ToReal(), kLanguageC));
    case kTypeDouble:
        return NonFiniteText(value.ToDouble(), "HUGE_VAL").value_or(DoubleConstantText(value.ToDouble(), kLanguageC));
    case kTypeInteger: return IntegerConstantText(value.ToInteger());
    case kTypeLogical: return value.ToBool() ? "1" : "0";
    default: return std::string();
    }
}

std::string CodeGeneratorC::OperatorText(int32_t operatorCode) const {
    switch (static_cast<FormulaOperatorCode>(operatorCode)) {
    case kOpEqual: return "==";
    case kOpNotEqual: return "!=";
    case kOpGreater: return ">";
    case kOpLess: return "<";
    case kOpGreaterEqual: return ">=";
    case kOpLessEqual: return "<=";
    case kOpAnd: return "&&";
    case kOpOr: return "||";
    case kOpNot: return "!";
    case kOpAdd:
    case kOpSubtract:
    case kOpDivide:
    case kOpModulo:
    case kOpMultiply:
    case kOpPower:
    case kOpRange: break;
    }
    return " unsupported_type ";
}

bool CodeGeneratorC::DereferenceText(const CVariableObject* variable, std::string& text) {
    if (!variable || !variable->IsParameter() || !variable->IsScalar())
        return false;
    // A FUNCTION's result lives in a local of its own, not behind a pointer.
    const CPartObject* part = variable->GetEnclosingPart();
    if (part && part->GetKind() == kKindFunction &&
        static_cast<const CFunctionObject*>(part)->GetResultVariable() == variable)
        return false;
    text += "*";
    return true;
}

std::string CodeGeneratorC::ExtentText(const IndexBounds& bounds) const {
    return "(" + generated_text::ExtentBody(bounds) + ")";
}

std::string CodeGeneratorC::SizeText(const BoundsList& bounds) const {
    return generated_text::ProductOfExtents(bounds);
}

std::string CodeGeneratorC::TypeName(TypeCode type) const { return TypeWord(type); }

const char* CodeGeneratorC::TypeWord(TypeCode type) {
    switch (type) {
    case kTypeCodeReal: return "float";
    case kTypeCodeInteger:
    case kTypeCodeLogical: return "int";
    case kTypeCodeDouble: return "double";
    case kTypeCodeCharacter: return "char";
    case kTypeCodeVoid: return "void";
    case kTypeCodeFile: return "FILE";
    case kTypeCodeMPIStatus: return "MPI_Status";
    case kTypeCodeMPIRequest: return "MPI_Request";
    case kTypeCodeMPIComm: return "MPI_Comm";
    case kTypeCodeNone: break;
    }
    return "?unsupported_type?";
}

std::string CodeGeneratorC::AllDimensions(const BoundsList& bounds) const {
    std::string text;
    AppendDimensions(text, bounds.begin(), bounds.end());
    return text;
}

std::string CodeGeneratorC::InnerDimensions(const BoundsList& bounds) const {
    std::string text;
    if (!bounds.empty())
        AppendDimensions(text, bounds.begin() + 1, bounds.end());
    return text;
}

// ---- Lines ----

void CodeGeneratorC::AppendToLine(LinePosition position, std::string& line, const std::string& text) {
    // A preprocessor line is never broken, whatever its length.
    if (static_cast<long>(line.size() + text.size()) <= kCLineWidth || IsPreprocessorLine(line + text)) {
        line += text;
        return;
    }
    const std::string continuation = Indentation(depth_ + 1);
    // Breaks fall only between tokens outside literals and comments. A line
    // ends after a token, so the rest of the text starts a token and keeps
    // its tokens on the next line: they are found once for the whole text.
    const std::vector<bool> breakAfter = CBreakPoints(line + text);
    const size_t start = line.size();
    // The text before `done` is on earlier lines.
    size_t done = 0;
    for (;;) {
        const size_t rest = text.size() - done;
        const long room = kCLineWidth - static_cast<long>(line.size());
        std::optional<size_t> piece;
        if (room > kMinimumRoom) {
            for (size_t k = std::min(rest, static_cast<size_t>(room)); k-- > 0;) {
                if (std::strchr(kBreakCharacters, text[done + k]) && breakAfter[start + done + k]) {
                    piece = k + 1;
                    break;
                }
            }
        }
        // The continuation's indentation ends a token.
        const bool lineEndsToken = line.empty() || line == continuation || breakAfter[start - 1];
        if (piece) {
            InsertLine(position, line + text.substr(done, *piece));
            done += *piece;
        } else if (lineEndsToken) {
            InsertLine(position, line);
        } else {
            // The line ends inside a token or literal that the text goes on with.
            line.append(text, done);
            return;
        }
        line = continuation;
        if (static_cast<long>(line.size() + text.size() - done) <= kCLineWidth) {
            line.append(text, done);
            return;
        }
        if (!piece) {
            // Nothing in the text may end a line: it stands whole on a line of
            // its own, unless what follows could still join its last token.
            if (breakAfter.back()) {
                InsertLine(position, line + text.substr(done));
            } else {
                line.append(text, done);
            }
            return;
        }
    }
}

void CodeGeneratorC::WriteText(const std::string& text) { AppendToLine(lines_.end(), currentLine_, text); }

void CodeGeneratorC::FitComposed(size_t start) {
    if (static_cast<long>(currentLine_.size()) <= kCLineWidth)
        return;
    const std::string text = currentLine_.substr(start);
    currentLine_.resize(start);
    WriteText(text);
}

void CodeGeneratorC::WriteTypeName(TypeCode type) {
    WriteComposed([type](std::string& text) {
        text += TypeWord(type);
        text += ' ';
    });
}

void CodeGeneratorC::StartLine() { currentLine_.append(static_cast<size_t>(depth_), '\t'); }

void CodeGeneratorC::FlushLine() {
    AppendLine(currentLine_);
    currentLine_.clear();
}

void CodeGeneratorC::WriteLine(const std::string& text) {
    WriteText(text);
    FlushLine();
}

void CodeGeneratorC::OpenBlock() {
    lineBuffer_.assign(static_cast<size_t>(depth_), '\t');
    lineBuffer_ += '{';
    WriteDirect(lineBuffer_);
    ++depth_;
}

void CodeGeneratorC::CloseBlock() {
    CloseSpecComment();
    assert(depth_ > 0 && "every block closed was opened");
    if (depth_ > 0)
        --depth_;
    lineBuffer_.assign(static_cast<size_t>(depth_), '\t');
    lineBuffer_ += '}';
    WriteDirect(lineBuffer_);
}

// ---- Comments and includes ----

void CodeGeneratorC::OpenSpecComment() {
    if (specCommentOpen_)
        return;
    WriteDirect("/*");
    specCommentOpen_ = true;
}

void CodeGeneratorC::CloseSpecComment() {
    if (!specCommentOpen_)
        return;
    WriteDirect("*/");
    specCommentOpen_ = false;
}

void CodeGeneratorC::EmitSpecComment(const std::string& text) {
    OpenSpecComment();
    for (const std::string& line : generated_text::SpecCommentLines(text))
        WriteDirect(line);
}

void CodeGeneratorC::EmitComment(const std::string& text) {
    CloseUnitHead();
    lineBuffer_.clear();
    lineBuffer_ += "// ";
    generated_text::AppendCommentText(lineBuffer_, text);
    WriteDirect(lineBuffer_);
}

void CodeGeneratorC::EmitInclude(const std::string& file) { WriteDirect("#include " + file); }

// ---- Named constants and external declarations ----

void CodeGeneratorC::EmitConstant(const std::string& name, const std::string& value, TypeCode type) {
    CloseSpecComment();
    definedNames_.push_back(MacroIdentifier(name));
    StartLine();
    WriteText("#define " + name + " " + value);
    FlushLine();
}

void CodeGeneratorC::EmitExternalFunction(const std::string& name, const std::vector<ArrayDescriptor>& parameters,
                                          TypeCode resultType, int32_t linkage) {
    CloseSpecComment();
    StartLine();
    const std::string head = linkage == 1   ? LinkageWord(linkage) + " "
                             : linkage == 2 ? LinkageWord(1) + " " + HelperFunctionWords()
                                            : std::string("extern ");
    WriteText(head + TypeName(resultType) + " " + name + "(");
    for (size_t i = 0; i < parameters.size(); ++i) {
        const ArrayDescriptor& parameter = parameters[i];
        if (i > 0)
            WriteText(", ");
        WriteTypeName(parameter.type);
        if (!parameter.bounds.empty())
            WriteText(ArrayParameterDeclarator(std::string(parameter.isDeviceArray ? "*" : ""), parameter.bounds));
        else if (parameter.isResult || parameter.isDeviceArray)
            WriteText("*");
    }
    WriteLine(");");
}

void CodeGeneratorC::EmitExternalPart(const std::string& name, const std::vector<ArrayDescriptor>& parameters,
                                      int32_t linkage) {
    EmitExternalFunction(name, parameters, kTypeCodeVoid, linkage);
}

// ---- Program units ----

void CodeGeneratorC::WriteUnitHead(const std::string& name, TypeCode type, const std::string& prefix) {
    CloseSpecComment();
    StartLine();
    if (!prefix.empty())
        WriteText(prefix + " ");
    WriteTypeName(type);
    WriteText(name + "(");
    unitHeadState_ = kHeadWithoutParameter;
}

void CodeGeneratorC::CloseUnitHead() {
    if (unitHeadState_ != kHeadWithoutParameter && unitHeadState_ != kHeadWithParameter)
        return;
    WriteLine(unitHeadState_ == kHeadWithoutParameter ? "void)" : ")");
    unitHeadState_ = kBodyOpen;
    OpenBlock();
    // An entry of its own: declarations go before it, casts after it.
    lines_.push_back(std::string());
    declarationPoint_ = std::prev(lines_.end());
}

void CodeGeneratorC::EmitStartMainPart(const std::string& name) {
    WriteUnitHead("main", kTypeCodeInteger, std::string());
    EmitFormalVariable(kTypeCodeInteger, "argc", {}, 1);
    EmitFormalVariable(kTypeCodeCharacter, "**argv", {}, 1);
}

void CodeGeneratorC::EmitStartPart(const std::string& name, int32_t linkage) {
    WriteUnitHead(name, kTypeCodeVoid, LinkageWord(linkage));
}

void CodeGeneratorC::EmitStartFunction(const std::string& name, TypeCode resultType, int32_t linkage) {
    WriteUnitHead(name, resultType, LinkageWord(linkage));
}

void CodeGeneratorC::EmitEndMainPart() {
    WriteStatement("argc; argv;");
    WriteStatement("return 0;");
    EndUnit(true);
}

void CodeGeneratorC::EmitEndPart() { EndUnit(true); }

void CodeGeneratorC::EmitEndFunction(const std::string& resultName) {
    WriteStatement("return " + resultName + ";");
    EndUnit(true);
}

void CodeGeneratorC::EndUnit(bool undefine) {
    CloseForStatement();
    DeclareTempArrays();
    // One declaration line per type and storage kind, in the order of the
    // first name of each; the names of a line in the order declared.
    for (const generated_text::DeclarationGroup& group : generated_text::GroupDeclarations(declaredNames_)) {
        std::string line = "\t";
        if (group.kind == kStorageStatic)
            AppendToLine(declarationPoint_, line, StaticWord() + " ");
        else if (group.kind == kStorageShared)
            AppendToLine(declarationPoint_, line, SharedWord() + " ");
        bool first = true;
        const std::string typeName = TypeName(group.type);
        std::string piece;
        declaredNames_.ForEach([&](TypeCode type, StorageKind kind, std::string_view declarator) {
            if (type != group.type || kind != group.kind)
                return;
            piece.clear();
            if (first) {
                piece += typeName;
                piece += ' ';
            } else {
                piece += ',';
            }
            piece += declarator;
            AppendToLine(declarationPoint_, line, piece);
            first = false;
        });
        InsertLine(declarationPoint_, line + ";");
    }
    declaredNames_.Clear();
    CloseBlock();
    unitHeadState_ = kNoUnit;
    if (!undefine)
        return;
    for (const std::string& name : definedNames_)
        WriteDirect("#undef " + name);
    definedNames_.clear();
}

// ---- Formal parameters and local declarations ----

void CodeGeneratorC::EmitFormalVariable(TypeCode type, const std::string& name, const BoundsList& bounds,
                                        int32_t parameterKind) {
    if (unitHeadState_ == kHeadWithParameter)
        WriteText(", ");
    unitHeadState_ = kHeadWithParameter;
    WriteTypeName(type);
    if (bounds.empty()) {
        // A RESULT scalar is passed by address.
        WriteText((parameterKind == 2 ? "*" : "") + name);
        return;
    }
    // An extent open at compile time is passed as a flat pointer.
    const bool open = std::any_of(bounds.begin(), bounds.end(), [](const IndexBounds& b) { return b.openUpper; });
    WriteText(open ? "*" + name : ArrayParameterDeclarator(name, bounds));
}

std::string CodeGeneratorC::ArrayParameterDeclarator(const std::string& name, const BoundsList& bounds) const {
    // The pointer form that an array parameter has anyway, written alike in
    // the prototype and the definition (gcc -Warray-parameter compares them).
    if (bounds.size() < 2)
        return "*" + name;
    return "(*" + name + ")" + InnerDimensions(bounds);
}

void CodeGeneratorC::EmitFormalVariablePtr(TypeCode type, const std::string& name, const BoundsList& bounds) {
    if (unitHeadState_ == kHeadWithParameter)
        WriteText(", ");
    unitHeadState_ = kHeadWithParameter;
    WriteTypeName(type);
    WriteText(bounds.size() < 2 ? "**" + name : "(**" + name + ")" + InnerDimensions(bounds));
}

void CodeGeneratorC::EmitVariable(TypeCode type, const std::string& name, StorageKind kind,
                                  const std::string& initialValue, bool inPlace, const BoundsList& bounds) {
    declarator_.assign(name);
    AppendDimensions(declarator_, bounds.begin(), bounds.end());
    if (!initialValue.empty()) {
        declarator_ += " = ";
        declarator_ += initialValue;
    }
    if (inPlace) {
        DeclareNow(type, declarator_, kind);
        return;
    }
    // Local arrays are static, so that large ones stay off the stack.
    if (kind == kStorageChosen)
        kind = bounds.empty() ? kStoragePlain : kStorageStatic;
    DeclareLater(type, declarator_, kind);
}

void CodeGeneratorC::EmitVariablePtr(TypeCode type, const std::string& name, StorageKind kind,
                                     const std::string& initialValue, bool inPlace, const BoundsList& bounds) {
    if (bounds.size() < 2) {
        declarator_.assign("*");
        declarator_ += name;
    } else {
        declarator_.assign("(*");
        declarator_ += name;
        declarator_ += ')';
        AppendDimensions(declarator_, bounds.begin() + 1, bounds.end());
    }
    if (!initialValue.empty()) {
        declarator_ += " = ";
        declarator_ += initialValue;
    }
    if (inPlace) {
        DeclareNow(type, declarator_, kind);
        return;
    }
    DeclareLater(type, declarator_, kind == kStorageChosen ? kStoragePointer : kind);
}

void CodeGeneratorC::DeclareLater(TypeCode type, const std::string& declarator, StorageKind kind) {
    declaredNames_.Add(type, declarator, kind);
}

void CodeGeneratorC::DeclareNow(TypeCode type, const std::string& declarator, StorageKind kind) {
    CloseForStatement();
    StartLine();
    WriteComposed([&](std::string& text) {
        switch (kind) {
        case kStorageStatic: AppendWord(text, StaticWord()); break;
        // Device variables have internal linkage, like the kernels: units
        // translated apart may give theirs the same names and still link.
        case kStorageDevice:
            text += StaticWord();
            text += ' ';
            text += DeviceFunctionWord();
            text += ' ';
            break;
        case kStorageKernel: AppendWord(text, GlobalFunctionWord()); break;
        case kStorageShared: AppendWord(text, SharedWord()); break;
        case kStorageChosen:
        case kStoragePointer:
        case kStoragePlain: break;
        }
        text += TypeWord(type);
        text += ' ';
        text += declarator;
        text += ';';
    });
    FlushLine();
}

void CodeGeneratorC::DeclareTempArrays() {
    if (tempArrays_.empty())
        return;
    // The pointers are set before the first statement of the body.
    const LinePosition castPosition = std::next(declarationPoint_);
    for (const TempArraySlot& slot : tempArrays_) {
        const TempArraySlot::Array& storage = slot.Largest();
        EmitVariable(storage.type, storage.name, kStorageChosen, std::string(), false, storage.bounds);
        for (const TempArraySlot::Array& array : slot.arrays) {
            if (&array == &storage)
                continue;
            InsertLine(castPosition, "\t" + array.name + "=(" + TypeName(array.type) + "(*)" +
                                         InnerDimensions(array.bounds) + ")" + storage.name + ";");
            EmitVariablePtr(array.type, array.name, kStorageChosen, std::string(), false, array.bounds);
        }
    }
    tempArrays_.clear();
}
