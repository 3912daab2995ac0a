// Statements that open and close scopes: parts, functions, externals,
// sequential and parallel blocks, iterations with their BOUNDARY, INITIAL and
// EXIT WHEN, and END.
#include "basic/CompilerContext.h"
#include "model/ExternalPart.h"
#include "model/Formula.h"
#include "model/Iteration.h"
#include "model/OperatorObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"
#include "parser/SourceParser.h"

// The program itself is left out, so ParseBlock and ParseIteration refuse a "#" block or an
// ITERATION that stands outside a part or function.
bool IsExecutableScope(const CScopeObject* scope) {
    return IsScopeKind(scope->GetKind()) && scope->GetKind() != kKindProgram;
}

namespace {

// What END PART expected for a scope left open, or null for a part.
const char* ClosingTextOf(int kind) {
    switch (kind) {
    case kKindIteration: return "END ITERATION";
    case kKindBoundary: return "END BOUNDARY";
    case kKindInitial: return "END INITIAL";
    case kKindSequentialBlock: return "#";
    case kKindParallelBlock: return "@";
    default: return nullptr;
    }
}

}  // namespace

// Prefixes are read in the order CUDA, PLAIN, MAIN, and a statement takes at most one. PLAIN fits
// only EXTERNAL, MAIN only PART, and CUDA all three. PLAIN PART, for example, gets through the
// prefix tests, then finds no branch that takes it and ends in the error.
void SourceParser::ParsePrefixedStatement() {
    const bool cuda = AcceptKeyword("CUDA");
    bool plain = false;
    bool main = false;
    if (LooksAt("PLAIN")) {
        if (cuda) {
            ErrorAtMark(kMsgNotRecognized);
            return;
        }
        AcceptKeyword("PLAIN");
        plain = true;
    }
    if (LooksAt("MAIN")) {
        if (cuda || plain) {
            ErrorAtMark(kMsgNotRecognized);
            return;
        }
        AcceptKeyword("MAIN");
        main = true;
    }
    if (LooksAt("PART") && !plain)
        ParsePartHeader(cuda, main);
    else if (LooksAt("FUNCTION") && !plain && !main)
        ParseFunctionHeader(cuda);
    else if (LooksAt("EXTERNAL") && !main)
        ParseExternal(cuda ? kMarkCUDA : plain ? kMarkPlain : kMarkNone);
    else
        ErrorAtMark(kMsgNotRecognized);
}

void SourceParser::ParsePartHeader(bool cuda, bool main) {
    if (session_.scope->GetKind() != kKindProgram) {
        ErrorAtMark(kMsgPartNotAllowed);
        return;
    }
    AdvanceOverAndSkip("PART");
    std::string name;
    if (!ParseRequiredName(name) || !Expect('.'))
        return;
    Advance(1);
    // The part is created only once its name and "." have been read, so a broken header leaves the
    // program as the current scope. A later error in the parameters leaves the part open.
    CPartObject* part = session_.scope->NewPart(main ? kKindMainPart : kKindPart);
    part->SetName(name);
    session_.scope = part;
    PushStatementStart();
    // The start stays on the position stack, where the parameter names push and pop theirs above
    // it, until FinishObject takes it off at END PART.
    SetObjectPosition(part, true);
    ParseFormalParameters(part, !main);
    if (cuda)
        part->SetCUDA();
}

void SourceParser::ParseFunctionHeader(bool cuda) {
    if (session_.scope->GetKind() != kKindProgram) {
        ErrorAtMark(kMsgPartNotAllowed);
        return;
    }
    AdvanceOverAndSkip("FUNCTION");
    std::string name;
    if (!ParseRequiredName(name))
        return;
    const ValueType type = ParseOptionalTypeWord();
    if (!Expect('.'))
        return;
    Advance(1);
    CFunctionObject* function = session_.scope->NewFunction(type);
    function->SetName(name);
    session_.scope = function;
    PushStatementStart();
    SetObjectPosition(function, true);
    // SetObjectPosition sets nothing while a statement error stands, so there is then no place
    // that the result variable could take over from the function.
    if (!statementError_)
        function->GetResultVariable()->CopyPosition(*function);
    ParseFormalParameters(function, false);
    if (cuda)
        function->SetCUDA();
}

// Without a type word only blanks are passed and kTypeNone comes back with no message.
// ParseFunctionHeader goes on without a type, while ParseExternal reports it.
ValueType SourceParser::ParseOptionalTypeWord() {
    SkipBlanks();
    const ValueType type = TypeKeyword(CurrentText());
    if (type) {
        std::string word;
        // The type words are reserved words, so with the check switched on a correct type would be
        // reported as an error.
        ParseIdentifier(word, false);
        SkipBlanks();
    }
    return type;
}

// Reads names up to BEGIN; the commas between them are optional. In "A, B RESULT C BEGIN", A and B
// become kParamIn and C becomes kParamResult. BEGIN and RESULT must be tested before
// ParseIdentifier, which would report them as reserved words.
void SourceParser::ParseFormalParameters(CScopeObject* part, bool resultAllowed) {
    ParameterKind kind = kParamIn;
    bool resultSeen = false;
    for (;;) {
        SkipBlanks();
        if (AcceptKeyword("BEGIN"))
            return;
        if (LooksAt("RESULT")) {
            if (!resultAllowed || resultSeen) {
                ReportAtCursor(kMsgResultNotAllowed, 6);
                return;
            }
            AdvanceOverAndSkip("RESULT");
            resultSeen = true;
            kind = kParamResult;
            continue;
        }
        std::string name;
        // Anything else ends the list; the statement loop reports it.
        if (!ParseIdentifier(name, true) || reservedWord_)
            return;
        PushMark();
        CVelixObject* parameter = part->NewFormalParameter(name, kind);
        SetObjectPosition(parameter);
        SkipBlanks();
        if (Peek() == ',')
            Advance(1);
    }
}

// Declares each name as it is read and collects the functions, because their type stands once
// after the list: "EXTERNAL FUNCTION F, G REAL." makes both REAL. An error after the first name
// leaves the externals made so far in place.
void SourceParser::ParseExternal(int mark) {
    AdvanceOverAndSkip("EXTERNAL");
    bool function = false;
    if (AcceptKeyword("FUNCTION")) {
        function = true;
    } else if (!RequireKeyword("PART"))
        return;
    std::vector<CExternalFunction*> functions;
    for (;;) {
        std::string name;
        if (!ParseIdentifier(name, true)) {
            ReportExpected(function ? "function name" : "part name");
            return;
        }
        if (reservedWord_)
            return;
        PushMark();
        CExternalPart* external = nullptr;
        if (function) {
            CExternalFunction* declared = session_.scope->NewExternalFunction(name);
            functions.push_back(declared);
            external = declared;
        } else {
            external = session_.scope->NewExternalPart(name);
        }
        SetObjectPosition(external);
        if (mark == kMarkCUDA)
            external->SetCUDA();
        else if (mark == kMarkPlain)
            external->SetPlain();
        SkipBlanks();
        if (Peek() != ',')
            break;
        AdvanceAndSkip(1);
    }
    if (function && Peek() != '.') {
        const ValueType type = ParseOptionalTypeWord();
        if (!type) {
            ReportExpected("INTEGER, REAL or DOUBLE");
            return;
        }
        for (CExternalFunction* declared : functions)
            declared->SetResultType(type);
    }
    if (!Expect('.'))
        return;
    Advance(1);
}

// One symbol both opens and closes, and the current scope decides which. From a part, "# @ @ #"
// opens a sequential block, opens a parallel one in it, then closes the parallel and the
// sequential one. A block therefore cannot directly hold another of its own kind.
void SourceParser::ParseBlock(char symbol) {
    const int closingKind = symbol == '#' ? kKindSequentialBlock : kKindParallelBlock;
    if (session_.scope->GetKind() == closingKind) {
        Advance(1);
        FinishObject(session_.scope);
        LeaveScope();
        return;
    }
    if (!MayOpenScope())
        return;
    CScopeObject* block = nullptr;
    if (symbol == '#') {
        if (!IsExecutableScope(session_.scope)) {
            ReportAtCursor(kMsgSequentialNotAllowed, 3);
            return;
        }
        block = session_.scope->NewSequentialBlock();
    } else {
        if (session_.scope->GetKind() != kKindSequentialBlock) {
            ReportAtCursor(kMsgParallelNotAllowed, 3);
            return;
        }
        block = session_.scope->NewParallelBlock();
    }
    Advance(1);
    PushStatementStart();
    SetObjectPosition(block, true);
    session_.scope = block;
}

void SourceParser::ParseIteration() {
    if (!IsExecutableScope(session_.scope)) {
        ReportAtCursor(kMsgOperatorNotAllowed, 9);
        return;
    }
    if (!MayOpenScope())
        return;
    AdvanceOverAndSkip("ITERATION");
    CIteration* iteration = session_.scope->NewIteration();
    PushStatementStart();
    SetObjectPosition(iteration, true);
    ParseIterationHeader(iteration);
    // The iteration is opened even when its header had an error.
    session_.scope = iteration;
}

// Takes variables with optional shadow names, then ON, the index and ".". "V (S), W ON I." gives V
// with shadow S, W without one, and index I. The list may be empty, and the comma between
// variables may be left out.
void SourceParser::ParseIterationHeader(CIteration* iteration) {
    bool afterComma = false;
    for (;;) {
        SkipBlanks();
        // After a comma a variable must follow, so ON is not accepted there: it goes to
        // ParseIdentifier, which reports it as a reserved word.
        if (!afterComma && AcceptKeyword("ON"))
            break;
        std::string name;
        if (!ParseIdentifier(name, true)) {
            if (afterComma)
                ErrorAtMark(kMsgIdentifierExpected);
            else
                ReportExpected("ON");
            return;
        }
        if (reservedWord_)
            return;
        PushMark();
        CIterationVar* variable = iteration->NewIterationVar(name);
        SetObjectPosition(variable);
        SkipBlanks();
        if (Peek() == '(') {
            AdvanceAndSkip(1);
            std::string shadow;
            if (!ParseRequiredName(shadow))
                return;
            PushMark();
            CVelixObject* shadowVariable = variable->CreateShadow(shadow);
            SetObjectPosition(shadowVariable);
            if (!Expect(')'))
                return;
            AdvanceAndSkip(1);
        }
        afterComma = Peek() == ',';
        if (afterComma)
            AdvanceAndSkip(1);
    }
    std::string index;
    if (!ParseRequiredName(index))
        return;
    PushMark();
    iteration->SetIterationIndex(index);
    SetObjectPosition(iteration->GetIterationIndex());
    if (!Expect('.'))
        return;
    Advance(1);
}

void SourceParser::ParseIterationScope(bool boundary) {
    const char* keyword = boundary ? "BOUNDARY" : "INITIAL";
    AdvanceOverAndSkip(keyword);
    auto* iteration = dynamic_cast<CIteration*>(session_.scope);
    if (!iteration || session_.scope->GetKind() != kKindIteration) {
        ReportAtCursor(kMsgIterationOnly, static_cast<int>(std::string(keyword).size()));
        return;
    }
    CScopeObject* scope = boundary ? static_cast<CScopeObject*>(iteration->GetBoundaryScope())
                                   : static_cast<CScopeObject*>(iteration->GetInitialScope());
    PushStatementStart();
    SetObjectPosition(scope, true);
    // The scope is entered before the first assignment is read, so that ParseAssignment works
    // inside it. If that assignment fails, the scope stays open and END INITIAL can still close
    // it.
    session_.scope = scope;
    if (boundary)
        return;
    // INITIAL is followed by its first assignment and ":".
    std::string name;
    if (!ParseRequiredName(name))
        return;
    // Saved at once, because the next token read moves the mark and the target's place would be
    // lost.
    const TokenPlace target = LastTokenPlace();
    if (!Expect('='))
        return;
    if (!ParseAssignment(name, target, {}) || !Expect(':'))
        return;
    Advance(1);
}

// Treats "EXIT WHEN condition. END ITERATION name." as one statement in spite of the "." in the
// middle. The iteration is left only after the last "."; an error before that keeps it open.
// ParseEnd sees END ITERATION only where it was not taken here.
void SourceParser::ParseExitWhen() {
    AdvanceOverAndSkip("EXIT");
    if (!RequireKeyword("WHEN"))
        return;
    // The current scope itself must be an iteration; its owners are not searched.
    auto* iteration = dynamic_cast<CIteration*>(session_.scope);
    if (!iteration) {
        ReportAtCursor(kMsgIterationOnly, 4);
        return;
    }
    CFormula* condition = ParseExpressionOr(kMsgValueExpected);
    if (!condition)
        return;
    iteration->GetExitCondition()->SetFormula(condition);
    if (!Expect('.'))
        return;
    AdvanceAndSkip(1);
    if (!AcceptKeyword("END")) {
        ReportExpected("END");
        return;
    }
    if (!AcceptKeyword("ITERATION")) {
        ReportExpected("ITERATION");
        return;
    }
    // The name after END ITERATION is read but compared with nothing.
    std::string name;
    if (!ParseIdentifier(name, false)) {
        ErrorAtMark(kMsgIdentifierExpected);
        return;
    }
    if (!Expect('.'))
        return;
    Advance(1);
    FinishObject(iteration);
    LeaveScope();
}

void SourceParser::ParseEnd() {
    AdvanceOverAndSkip("END");
    if (AcceptKeyword("PART")) {
        if (!Expect('.'))
            return;
        Advance(1);
        if (IsPartKind(session_.scope->GetKind())) {
            FinishObject(session_.scope);
            LeaveScope();
        } else {
            CloseScopesAtEndPart();
        }
        return;
    }
    const bool boundary = LooksAt("BOUNDARY");
    if (boundary || LooksAt("INITIAL")) {
        // Moves over the keyword but not the blanks after it, so that FinishObject puts the
        // scope's end right behind the word and not at the next text, perhaps lines below.
        AdvanceOver(boundary ? "BOUNDARY" : "INITIAL");
        if (session_.scope->GetKind() != (boundary ? kKindBoundary : kKindInitial)) {
            ErrorAtMark(kMsgEndWithoutBegin);
            return;
        }
        FinishObject(session_.scope);
        LeaveScope();
        return;
    }
    if (LooksAt("ITERATION")) {
        AdvanceOver("ITERATION");
        // The scope is left in spite of the error. ErrorAtMark has emptied the position stack by
        // then, so FinishObject still sets the end but its pop does nothing.
        ErrorAtMark(kMsgExitWhenMissing);
        FinishObject(session_.scope);
        LeaveScope();
        return;
    }
    ErrorAtMark(kMsgNotRecognized);
}

// Walks outwards to the enclosing part with one message for each scope left open. With "#" open
// inside an iteration, the first message names "#" and the second END ITERATION; then the part is
// finished and its owner becomes the current scope.
void SourceParser::CloseScopesAtEndPart() {
    CScopeObject* scope = session_.scope;
    while (scope) {
        const ObjectKind kind = scope->GetKind();
        if (IsPartKind(kind)) {
            FinishObject(scope);
            session_.scope = dynamic_cast<CScopeObject*>(scope->GetOwner());
            return;
        }
        if (kind == kKindProgram) {
            session_.scope = scope;
            ErrorAtMark(kMsgEndWithoutBegin);
            // The statement is complete: the next one is parsed as usual.
            statementError_ = false;
            return;
        }
        // A scope that spans lines is shown as its first 30 columns.
        CompilerMessage message(markLine_, 0, markColumn_, file_, kSeverityError);
        message.SetSecondPlace(PlaceOf(scope, 30));
        FormatCompilerMessage(message, kMsgUnexpectedEndOfPart, {ClosingTextOf(kind)});
        AddParserMessage(message);
        // Set directly and not through NoteSyntaxError, which would also set statementError_ and
        // empty the position stack, although END PART itself has been read completely.
        success_ = false;
        scope = dynamic_cast<CScopeObject*>(scope->GetOwner());
    }
}
