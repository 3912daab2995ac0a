/*
 * Turns the text of one source file into model objects and decides, statement by statement, which
 * text is compiled. Parse runs a loop that first clears errors and statement ends, then obeys #if,
 * #else and #endif, and passes what remains to ParseStatement, which picks a parsing method by the
 * first word. New objects go into session_.scope, which the parser of a main file shares with the
 * nested parsers it starts for INCLUDE, so an included file continues in the scope its includer
 * had open. Errors set statementError_ and the loop resumes after the next ".", while
 * session_.stopped ends the loops of all nested parsers.
 */
#include "parser/SourceParser.h"

#include <cassert>
#include <filesystem>
#include <memory>

#include "basic/CompilerContext.h"
#include "basic/SourceFile.h"
#include "basic/TargetLanguage.h"
#include "model/DomainObject.h"
#include "model/Formula.h"
#include "model/ScopeObjects.h"

namespace {

// INCLUDE files nested deeper than this are refused, so that a chain of
// includes cannot exhaust the stack.
constexpr size_t kMaxIncludeDepth = 64;

// Blocks and iterations (with their BOUNDARY and INITIAL scopes) inside one
// another deeper than this are refused: determination, analysis, the model
// build and the generators walk such nests level by level.
constexpr int kMaxScopeNesting = 256;

// The predefined names of conditional compilation, in the order in which
// they are tested ("__CUDA" before "__C"); each target's row says which
// of them hold for it.
struct ConditionName {
    const char* name;
    ConditionFlags flag;
};

const ConditionName kConditionNames[] = {
    {"__SEQ", kConditionSEQ},         {"__OPENMP", kConditionOPENMP}, {"__CUDA", kConditionCUDA},
    {"__FORTRAN", kConditionFORTRAN}, {"__C", kConditionC},
};

}  // namespace

ParseSession::ParseSession(CompilerContext& context) : model(context) {}

// After a failed parse the current scope may still be an inner one, so the deletion starts from
// the program scope at the root and not from `scope` itself.
ParseSession::~ParseSession() {
    // The model first: its entries may name discarded nodes until then.
    if (scope)
        delete scope->GetProgramScope();
    discarded.clear();
}

// The session has to exist before session_ can refer to it, which relies on ownSession_ being
// declared ahead of session_ in the class.
SourceParser::SourceParser(CompilerContext& context, SourceFile* file)
    : SourceCursor(context, file),
      ownSession_(std::make_unique<ParseSession>(context)),
      session_(*ownSession_),
      ownsModel_(true) {
    CProgramObject* program = new (Model()) CProgramObject();
    session_.scope = program;
    MarkTokenStart();
    StartObject(program);
}

// ownSession_ stays null here, so the end of a nested parser leaves the shared model alone.
// conditions_ starts empty: an #else or #endif in the included file cannot reach an #if of the
// includer.
SourceParser::SourceParser(SourceFile* file, SourceParser& includer, int includeLine)
    : SourceCursor(includer.context_, file, includer.includes_), session_(includer.session_), ownsModel_(false) {
    includes_.push(includer.file_, includeLine);
}

SourceParser::~SourceParser() = default;

// The cast also gives null when the current scope is an inner one, so a caller gets the program
// only once every scope has been closed.
CProgramObject* SourceParser::GetProgramScope() const {
    return success_ ? dynamic_cast<CProgramObject*>(session_.scope) : nullptr;
}

CProgramObject* SourceParser::GetModel() const {
    return session_.scope ? static_cast<CProgramObject*>(session_.scope->GetProgramScope()) : nullptr;
}

void SourceParser::Discard(CVelixObject* node) {
    if (node)
        session_.discarded.emplace_back(node);
}

// Looking at the innermost entry is enough, because HandleDirective stores false in it whenever
// the surrounding code is inactive.
bool SourceParser::IsActive() const { return conditions_.empty() || conditions_.back(); }

bool SourceParser::Parse() {
    while (!AtEndOfFile() && !session_.stopped) {
        SkipBlanks();
        if (AtEndOfFile())
            break;
        if (Peek() == '.') {
            // The end of the previous statement.
            // A stray "." is reported, and ends its own statement.
            if (!statementError_ && IsActive())
                ReportExpected();
            statementError_ = false;
            Advance(1);
            continue;
        }
        // This stands behind the test for ".", so the "." that ends the skipping is always seen
        // there and clears statementError_.
        if (statementError_) {
            // After an error, everything up to the next "." is skipped.
            Advance(1);
            continue;
        }
        MarkTokenStart();
        statementLine_ = line_;
        statementColumn_ = column_;
        // Directives are handled before the activity test, since otherwise the #else or #endif
        // that ends an inactive stretch would be skipped with it. They also come before
        // ParseStatement, which would take the "#" for the start of a block.
        if (HandleDirective())
            continue;
        // Inactive text is passed over in small steps, so that each new position is tested for a
        // directive again.
        if (!IsActive()) {
            AdvanceAndSkip(1);
            continue;
        }
        ParseStatement();
        // Every statement either moves on or reports; a statement form that
        // did neither would make the loop spin.
        if (line_ == statementLine_ && column_ == statementColumn_ && !statementError_)
            ErrorAtMark(kMsgNotRecognized);
    }
    // A parse that was stopped leaves scopes open on purpose, so the message about the unexpected
    // end of the file is not added to it.
    if (session_.stopped) {
        success_ = false;
    } else if (session_.scope && dynamic_cast<CVelixNamedObject*>(session_.scope)->GetOwner()) {
        const int lastLine = file_->GetLineCount() > 0 ? file_->GetLineCount() - 1 : 0;
        ReportAt(lastLine, 0, static_cast<int>(LineText(lastLine).size()), kMsgUnexpectedEndOfFile);
    } else if (ownsModel_ && session_.scope) {
        // Only the parser that created the program object finishes it; a nested parser leaves it
        // open for the rest of the includer's text.
        FinishObject(session_.scope);
    }
    return success_;
}

void SourceParser::ParseStatement() {
    if (LooksAt("DOMAIN"))
        ParseNamedDefinitions(false);
    else if (LooksAt("CONSTANT"))
        ParseNamedDefinitions(true);
    else if (LooksAt("INCLUDE"))
        ParseInclude();
    else if (LooksAt("END"))
        ParseEnd();
    else if (LooksAt("VARIABLE"))
        ParseVariableDeclaration();
    else if (LooksAt("CUDA") || LooksAt("PLAIN") || LooksAt("MAIN"))
        ParsePrefixedStatement();
    else if (LooksAt("PART"))
        ParsePartHeader(false, false);
    else if (LooksAt("FUNCTION"))
        ParseFunctionHeader(false);
    else if (LooksAt("EXTERNAL"))
        ParseExternal(0);
    else if (LooksAt("COMPUTE")) {
        if (ParseCompute({})) {
            // ParseCompute leaves the closing "." unread, so it is taken here.
            SkipBlanks();
            if (Peek() == '.')
                Advance(1);
            else
                ReportExpected();
        }
    } else if (LooksAt("FOR"))
        ParseFor();
    else if (LooksAt("ITERATION"))
        ParseIteration();
    else if (LooksAt("BOUNDARY"))
        ParseIterationScope(true);
    else if (LooksAt("INITIAL"))
        ParseIterationScope(false);
    else if (LooksAt("EXIT"))
        ParseExitWhen();
    else if (LooksAt("INPUT"))
        ParseInputOutput(true);
    else if (LooksAt("OUTPUT"))
        ParseInputOutput(false);
    else if (LooksAt("DISTRIBUTION"))
        ParseDistributionIndexes(false);
    else if (LooksAt("DISTRIBUTED"))
        ParseDistributionIndexes(true);
    else if (Peek() == '#' || Peek() == '@')
        ParseBlock(Peek());
    else
        ParseNameStatement();
}

// --- Shared helpers ------------------------------------------------------

void SourceParser::ReportAtCursor(MessageId id, int length) { ReportAt(line_, column_, column_ + length, id); }

// The character is only checked, not consumed: on success the cursor stands on it and the caller
// has to advance.
bool SourceParser::Expect(char c) {
    SkipBlanks();
    if (Peek() == c)
        return true;
    ReportExpected(std::string(1, c));
    return false;
}

bool SourceParser::RequireKeyword(std::string_view keyword) {
    if (AcceptKeyword(keyword))
        return true;
    ErrorAtMark(kMsgNotRecognized);
    return false;
}

// Only a missing name gets its message here; for a reserved word the method just answers false.
bool SourceParser::ParseRequiredName(std::string& name) {
    if (!ParseIdentifier(name, true)) {
        ErrorAtMark(kMsgIdentifierExpected);
        return false;
    }
    return !reservedWord_;
}

CDomainRef* SourceParser::ParseDomainRefName() {
    std::string name;
    if (!ParseRequiredName(name))
        return nullptr;
    CDomainRef* reference = session_.scope->NewDomainRef(name);
    SetObjectPlace(reference, LastTokenPlace());
    return reference;
}

// After a separator the blanks are skipped too, so the cursor is on the next item. After the
// closing character it stands directly behind it, and for kOther nothing but blanks has been
// consumed.
SourceParser::ListStep SourceParser::NextInList(char separator, char end, std::string_view expected, bool report) {
    SkipBlanks();
    if (Peek() == separator) {
        AdvanceAndSkip(1);
        return ListStep::kNext;
    }
    if (Peek() == end) {
        Advance(1);
        return ListStep::kEnd;
    }
    if (report)
        ReportExpected(expected);
    return ListStep::kOther;
}

CFormula* SourceParser::ParseExpressionOr(MessageId id) {
    // Where the statement goes on at once, the value is missing.
    SkipBlanks();
    // Moving the mark first puts the message where the value should have stood, for example on the
    // ")" of an empty pair of parentheses. An error already reported in this statement is not
    // followed by a second one.
    if (AtEndOfFile() || std::string_view(".,;:)]").find(Peek()) != std::string_view::npos) {
        if (!statementError_) {
            MarkTokenStart();
            ErrorAtMark(id);
        }
        return nullptr;
    }
    CFormula* formula = ParseExpression();
    if (!formula && !statementError_)
        ErrorAtMark(id);
    return formula;
}

// With a depth of 255 one more scope may open; at 256 the request is refused. The flag is set in
// the shared session, so the includers stop as well as the current parser.
bool SourceParser::MayOpenScope() {
    const int depth = session_.scope ? session_.scope->GetBlockNesting() : 0;
    if (depth < kMaxScopeNesting)
        return true;
    ErrorAtMark(kMsgScopesTooDeep, {kMaxScopeNesting});
    session_.stopped = true;
    return false;
}

void SourceParser::PushStatementStart() {
    positionLines_.push_back(statementLine_);
    positionColumns_.push_back(statementColumn_);
}

// The program scope has no owner to go to and stays current, so session_.scope does not become
// null here.
void SourceParser::LeaveScope() {
    auto* owner = dynamic_cast<CScopeObject*>(session_.scope->GetOwner());
    if (owner)
        session_.scope = owner;
}

// --- Conditional compilation ---------------------------------------------

bool SourceParser::HandleDirective() {
    if (LooksAt("#if")) {
        AdvanceOverAndSkip("#if");
        const bool condition = ParseCondition();
        // The condition is read even in inactive code, to move the cursor past it. IsActive is
        // asked before the push and therefore still answers for the surrounding code.
        conditions_.push_back(condition && IsActive());
        return true;
    }
    if (LooksAt("#else")) {
        AdvanceOver("#else");
        if (conditions_.empty()) {
            ErrorAtMark(kMsgMisplacedElse);
            return true;
        }
        // Without the outer state, an #else inside an inactive #if would turn its false into true
        // and switch on code that the outer condition excludes. With states {false, false} the
        // result stays false; with {true, false} the inner one becomes true.
        const bool outerActive = conditions_.size() < 2 || conditions_[conditions_.size() - 2];
        conditions_.back() = outerActive && !conditions_.back();
        return true;
    }
    if (LooksAt("#endif")) {
        AdvanceOver("#endif");
        if (conditions_.empty())
            ErrorAtMark(kMsgMisplacedEndif);
        else
            conditions_.pop_back();
        return true;
    }
    return false;
}

bool SourceParser::ParseCondition() {
    // Names read in the condition go into a scope of their own, so that they
    // do not enter the model.
    CScopeObject* saved = session_.scope;
    std::unique_ptr<CProgramObject> scratch(new (Model()) CProgramObject());
    session_.scope = scratch.get();
    // A condition that cannot be parsed counts as true, like an illegal item in EvaluateCondition.
    bool result = true;
    std::unique_ptr<CFormula> formula(ParseExpression());
    if (!formula) {
        if (!statementError_)
            ErrorAtMark(kMsgIdentifierExpected);
    } else {
        result = EvaluateCondition(formula.get());
    }
    // The session must stop pointing at the scratch scope before that is freed, and the formula
    // goes before the scope its names were entered in.
    session_.scope = saved;
    formula.reset();
    scratch.reset();
    return result;
}

bool SourceParser::EvaluateCondition(CFormula* formula) {
    if (formula->GetKind() == kKindFormulaVariable) {
        const std::string name = formula->GetName() ? formula->GetName() : "";
        const unsigned holding = GetTargetInfo(context_.GetTarget()).conditions;
        for (const ConditionName& predefined : kConditionNames) {
            // Only the beginning of the name is compared, so a longer name such as "__CUDA_X"
            // counts as "__CUDA". That name also begins with "__C", so the order of the table
            // decides. A name that matches no row is false, without a message.
            if (name.compare(0, std::string(predefined.name).size(), predefined.name) == 0)
                return (holding & predefined.flag) != 0;
        }
        return false;
    }
    if (auto* op = dynamic_cast<CFormulaOperator*>(formula)) {
        switch (op->GetCode()) {
        // The right side is not evaluated when the left one settles the result, so an illegal item
        // there then gives no message.
        case kOpAnd: return EvaluateCondition(op->GetLeft()) && EvaluateCondition(op->GetRight());
        case kOpOr: return EvaluateCondition(op->GetLeft()) || EvaluateCondition(op->GetRight());
        case kOpNot: return !EvaluateCondition(op->GetLeft());
        default: break;
        }
    }
    // An illegal item counts as true; the message does not end the statement.
    CompilerMessage message(PlaceOf(formula), kSeverityError);
    FormatCompilerMessage(message, kMsgIllegalConditionItem);
    context_.AddMessage(message);
    return true;
}

// --- INCLUDE -------------------------------------------------------------

void SourceParser::ParseInclude() {
    AdvanceOverAndSkip("INCLUDE");
    if (Peek() != '"') {
        ReportExpected("\"");
        return;
    }
    Advance(1);
    std::string name;
    for (;;) {
        const char c = Peek();
        if (c == 0) {
            ReportExpected("\"");
            return;
        }
        if (c == '"')
            break;
        // A backslash stays in the name with the character after it.
        if (c == '\\' && PeekAt(1) != 0) {
            // A quote after a backslash therefore does not end the name: a\"b is kept as four
            // characters.
            name += c;
            name += PeekAt(1);
            Advance(2);
            continue;
        }
        name += c;
        Advance(1);
    }
    AdvanceAndSkip(1);
    if (Peek() != '.') {
        ReportExpected(".");
        return;
    }
    Advance(1);
    const int includeLine = line_;

    CompilerContext& context = context_;
    // Spelled without "." and ".." steps, so that a file reached along two
    // spellings of its path is still one file and an INCLUDE cycle ends.
    const std::string resolved =
        std::filesystem::path(ResolveIncludePath(name, file_->GetName())).lexically_normal().string();
    // Each nested parser pushes one entry, so the size is the current include depth. The test
    // comes before AddIncludedFile, so a refused file is not recorded as included.
    if (includes_.size() >= kMaxIncludeDepth) {
        ErrorAtMark(kMsgIncludeTooDeep, {static_cast<int>(kMaxIncludeDepth)});
        return;
    }
    if (!context.AddIncludedFile(SourceFile(resolved))) {
        ErrorAtMark(kMsgTwiceIncluded, {name});
        return;
    }
    // The nested parser keeps a pointer to this element while further INCLUDE statements add to
    // the same container, so the container must not move its elements.
    SourceFile& included = context.GetIncludedFilesForUpdate().back();
    if (!included.Load()) {
        ErrorAtMark(kMsgCannotOpenInclude, {resolved});
        return;
    }
    // The included file is read to its end before the includer goes on. Its failure is carried
    // over into success_, but its statementError_ is its own and does not make the includer skip
    // text.
    SourceParser nested(&included, *this, includeLine);
    if (!nested.Parse())
        success_ = false;
}
