// Declarations and operators: DOMAIN PARAMETERS, CONSTANT, VARIABLE, domains,
// distribution indexes, assignments, COMPUTE, FOR ... ASSUME, INPUT and OUTPUT.
#include "basic/CompilerContext.h"
#include "model/ConstantObject.h"
#include "model/DomainObject.h"
#include "model/Formula.h"
#include "model/InOutAttributes.h"
#include "model/IndexObject.h"
#include "model/OperatorObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"
#include "model/VelixConst.h"
#include "parser/SourceParser.h"

// Reads a list of name = expression, separated by commas and ended by a full stop, for either
// CONSTANT or DOMAIN PARAMETERS. Each object enters the scope before its expression is read, so a
// failed expression leaves it there without a formula or a place.
void SourceParser::ParseNamedDefinitions(bool constants) {
    if (constants) {
        AdvanceOverAndSkip("CONSTANT");
    } else {
        AdvanceOverAndSkip("DOMAIN");
        if (!RequireKeyword("PARAMETERS"))
            return;
    }
    for (;;) {
        std::string name;
        if (!ParseRequiredName(name))
            return;
        // The place is saved now because reading the expression moves on to other tokens, while
        // the object is to be marked at its name.
        const TokenPlace place = LastTokenPlace();
        if (!Expect('='))
            return;
        AdvanceAndSkip(1);
        CVelixObject* declared = nullptr;
        if (constants) {
            CConstant* constant = session_.scope->NewConstant(name);
            declared = constant;
            CFormula* formula = ParseExpressionOr(kMsgValueExpected);
            if (!formula)
                return;
            constant->SetFormula(formula);
        } else {
            CDomainParameter* parameter = session_.scope->NewDomainParameter(name);
            declared = parameter;
            CFormula* formula = ParseExpressionOr(kMsgIntegerExpected);
            if (!formula)
                return;
            parameter->SetFormula(formula);
        }
        SetObjectPlace(declared, place);
        SkipBlanks();
        if (NextInList(',', '.', ",.") != ListStep::kNext)
            return;
    }
}

// Creates each variable as soon as its name is read, but gives the domain reference and type only
// after the closing full stop. A statement that fails in between leaves variables with a name and
// place and nothing more.
void SourceParser::ParseVariableDeclaration() {
    if (!IsExecutableScope(session_.scope)) {
        // The span is the eight letters of VARIABLE: with the mark at column 5, it runs from 5 to
        // 13.
        ReportAt(markLine_, markColumn_, markColumn_ + 8, kMsgVariableNotAllowed);
        return;
    }
    AdvanceOverAndSkip("VARIABLE");
    std::vector<CVariableObject*> variables;
    for (;;) {
        std::string name;
        if (!ParseIdentifier(name, true)) {
            RestoreMark();
            ReportExpected("variable name");
            return;
        }
        if (reservedWord_)
            return;
        CVariableObject* variable = session_.scope->NewVariable(nullptr);
        variable->SetName(name);
        SetObjectPlace(variable, LastTokenPlace());
        variables.push_back(variable);
        SkipBlanks();
        if (Peek() != ',')
            break;
        AdvanceAndSkip(1);
    }
    CDomainRef* domainRef = nullptr;
    if (LooksAt("DEFINED")) {
        MarkTokenStart();
        AdvanceOverAndSkip("DEFINED");
        if (!RequireKeyword("ON"))
            return;
        std::string domainName;
        if (!ParseIdentifier(domainName, true)) {
            ReportExpected("domain reference");
            return;
        }
        if (reservedWord_)
            return;
        domainRef = session_.scope->NewDomainRef(domainName);
        SetObjectPlace(domainRef, LastTokenPlace());
        SkipBlanks();
    }
    ValueType type = kTypeNone;
    // The type may be left out only when the full stop follows directly. Anything else here must
    // be a type word, or the statement is in error.
    if (Peek() != '.') {
        type = ParseOptionalTypeWord();
        if (!type) {
            ReportExpected("INTEGER, REAL or DOUBLE");
            return;
        }
    }
    if (!Expect('.'))
        return;
    Advance(1);
    // The statement is complete: the variables share the reference and type.
    for (CVariableObject* variable : variables) {
        // One reference object serves all the variables, and it is null when there was no DEFINED
        // ON. A missing type leaves each variable with the type it was created with.
        variable->ShareDomainRef(domainRef);
        if (type)
            variable->SetType(type);
    }
}

// Handles a statement that begins with a name, which the next character sorts out: a colon or
// comma means a domain, an equals sign an assignment. Anything else is reported at the name.
void SourceParser::ParseNameStatement() {
    std::string name;
    if (!ParseIdentifier(name, true)) {
        ErrorAtMark(kMsgNotRecognized);
        return;
    }
    if (reservedWord_)
        return;
    const TokenPlace place = LastTokenPlace();
    SkipBlanks();
    const char next = Peek();
    if (next == ':' || next == ',') {
        // ParseDomain starts a named domain at the mark, so the mark is set back to the name,
        // which has already been read.
        markLine_ = place.line;
        markColumn_ = place.column;
        if (!ParseDomain(&name))
            return;
        SkipBlanks();
        if (Peek() != '.') {
            ReportExpected();
            return;
        }
        Advance(1);
        return;
    }
    if (next == '=') {
        // The empty list says that the assignment stands outside a FOR and has no domains.
        if (!ParseAssignment(name, place, {}) || !Expect('.'))
            return;
        Advance(1);
        return;
    }
    markLine_ = place.line;
    markColumn_ = place.column;
    ErrorAtMark(kMsgNotRecognized);
}

// --- Domains -------------------------------------------------------------

CDomainObject* SourceParser::ParseDomain(const std::string* name, bool forClause) {
    // Domains nest through ParseRangeList, which calls back here, so the depth is counted. Each
    // return after this check takes its level off again; a new exit must do the same, or later
    // domains would start too deep.
    if (!EnterNesting())
        return nullptr;
    SkipBlanks();
    // A named domain starts at its name (the mark), an unnamed one here.
    if (name)
        PushMark();
    else
        PushPosition();
    if (forClause && !name && Peek() != '(') {
        CDomainObject* domain = ParseForDomainName();
        --nesting_;
        // A domain object can exist although its text was wrong, so the error flag is checked as
        // well as the pointer.
        if (!domain || statementError_)
            return nullptr;
        SetObjectPosition(domain);
        return domain;
    }
    CDomainObject* domain = session_.scope->NewDomain();
    if (name)
        domain->SetName(*name);
    const bool ok = ParseDomainBody(domain, name);
    --nesting_;
    if (!ok || statementError_)
        return nullptr;
    SetObjectPosition(domain);
    // Both domains of a couple come from the same text, so the second takes over the position of
    // the first.
    if (CDomainObject* second = domain->GetComplement())
        second->CopyPosition(*domain);
    return domain;
}

// Reads what follows the optional name: the rest of a couple, a range list in parentheses with
// optional conditions, or a reference to another domain. A colon is demanded only after a name, as
// an unnamed domain has none.
bool SourceParser::ParseDomainBody(CDomainObject* domain, const std::string* name) {
    if (name && Peek() == ',') {
        // The couple D1 , D2 : E / conditions.
        AdvanceAndSkip(1);
        std::string secondName;
        if (!ParseRequiredName(secondName))
            return false;
        CDomainObject* second = session_.scope->NewDomain();
        second->SetName(secondName);
        // The reference and conditions that follow go to the first domain alone; the second gets
        // its name and this link to the first.
        second->SetComplement(domain);
        if (!Expect(':'))
            return false;
        AdvanceAndSkip(1);
        return ParseDomainReference(domain, true);
    }
    if (name) {
        if (!Expect(':'))
            return false;
        AdvanceAndSkip(1);
    }
    if (Peek() == '(') {
        if (!ParseRangeList(domain))
            return false;
        SkipBlanks();
        if (Peek() == '/') {
            AdvanceAndSkip(1);
            ParseConditions(domain);
        }
        // ParseConditions returns nothing, so the error flag is what tells whether the conditions
        // were read.
        return !statementError_;
    }
    // name / conditions for a named domain; name [/ conditions] elsewhere.
    return ParseDomainReference(domain, name != nullptr);
}

bool SourceParser::ParseDomainReference(CDomainObject* domain, bool slashRequired) {
    std::string reference;
    if (!ParseRequiredName(reference))
        return false;
    return AttachDomainReference(domain, reference, LastTokenPlace(), slashRequired);
}

bool SourceParser::AttachDomainReference(CDomainObject* domain, const std::string& reference, const TokenPlace& place,
                                         bool slashRequired) {
    // The reference is added before the slash is looked for, so it stays in the domain even when a
    // required slash is missing and the call fails.
    SetObjectPlace(domain->AddReference(reference), place);
    SkipBlanks();
    if (Peek() != '/') {
        if (!slashRequired)
            return true;
        ReportExpected("/");
        return false;
    }
    AdvanceAndSkip(1);
    ParseConditions(domain);
    return !statementError_;
}

CDomainObject* SourceParser::ParseForDomainName() {
    const int startLine = line_;
    const int startColumn = column_;
    std::string reference;
    if (!ParseRequiredName(reference)) {
        // The scope keeps a domain for the FOR, as for any domain whose text fails.
        session_.scope->NewDomain();
        return nullptr;
    }
    const TokenPlace place = LastTokenPlace();
    SkipBlanks();
    // FOR D ASSUME, one per operator in a large source: the domain holds
    // the name, whose place it tells from its own start and the name's length.
    const bool nameAlone = Peek() != '/' && place.line == startLine && place.column == startColumn &&
                           place.endLine == startLine &&
                           place.endColumn == startColumn + static_cast<int>(reference.size());
    if (nameAlone)
        return session_.scope->NewDomainNameUse(reference);
    CDomainObject* domain = session_.scope->NewDomain();
    // A failure here is a statement error, which the caller checks.
    AttachDomainReference(domain, reference, place, false);
    return domain;
}

// Reads the items between parentheses, starting on the opening one. An item is an unnamed domain,
// an index with a range, a named domain or a reference to a domain. The last three begin with a
// name, so the character after it decides. An empty pair of parentheses is an error.
bool SourceParser::ParseRangeList(CDomainObject* domain) {
    AdvanceAndSkip(1);
    if (Peek() == ')') {
        MarkTokenStart();
        ErrorAtMark(kMsgIdentifierExpected);
        return false;
    }
    for (;;) {
        SkipBlanks();
        if (Peek() == '(') {
            CDomainObject* nested = ParseDomain(nullptr);
            if (!nested)
                return false;
            domain->AddRange(nested);
        } else {
            std::string item;
            if (!ParseRequiredName(item))
                return false;
            const TokenPlace place = LastTokenPlace();
            SkipBlanks();
            const char next = Peek();
            if (next == '=') {
                AdvanceAndSkip(1);
                // The cursor is already past the name and the equals sign, so the name's place is
                // pushed here for the SetObjectPosition call that ends ParseIndexRange. Without it
                // the index would not start at its name.
                positionLines_.push_back(place.line);
                positionColumns_.push_back(place.column);
                CIndexObject* index = ParseIndexRange(item);
                if (!index)
                    return false;
                MarkRunTimeBound(index, domain);
                domain->AddRange(index);
            } else if (next == ':') {
                // As in ParseNameStatement, the mark goes back to the name because a named domain
                // starts there.
                markLine_ = place.line;
                markColumn_ = place.column;
                CDomainObject* nested = ParseDomain(&item);
                if (!nested)
                    return false;
                domain->AddRange(nested);
            } else if (next == ';' || next == ')') {
                // A name followed directly by a separator or the closing parenthesis refers to a
                // domain and declares nothing new.
                SetObjectPlace(domain->AddReference(item), place);
            } else {
                ReportExpected();
                return false;
            }
        }
        const ListStep step = NextInList(';', ')', "");
        if (step != ListStep::kNext)
            return step == ListStep::kEnd;
    }
}

// Reads the bounds after the equals sign. In I = 1 .. N the lower bound is 1 and the upper N; in I
// = 1 no upper bound is set, which MarkRunTimeBound treats as not being a run-time size.
CIndexObject* SourceParser::ParseIndexRange(const std::string& name) {
    CIndexObject* index = session_.scope->NewIndex(name);
    // ".." ends the lower bound instead of being an operator in it.
    rangeFlag_ = false;
    CFormula* lower = ParseExpressionOr(kMsgValueExpected);
    // The flag is put back before the result is checked, so a failed lower bound does not leave it
    // off for the expressions that follow.
    rangeFlag_ = true;
    if (!lower)
        return nullptr;
    index->SetLowerBound(lower);
    SkipBlanks();
    if (LooksAt("..")) {
        AdvanceAndSkip(2);
        CFormula* upper = ParseExpressionOr(kMsgValueExpected);
        if (!upper)
            return nullptr;
        index->SetUpperBound(upper);
    }
    SetObjectPosition(index);
    return index;
}

namespace {

// The largest count of STR, TAB and GAP: far beyond any line of output.
constexpr int kMaxAttributeCount = 1000;

// The first object that took the name, searched from the scope outwards.
const CVelixObject* FirstNamedObject(const CScopeObject* scope, const CFormula* formula) {
    // A missing operand, an expression that is not a plain variable and an undeclared name all
    // give null, so callers can pass operands on unchecked.
    if (!formula || formula->GetKind() != kKindFormulaVariable || !formula->GetName())
        return nullptr;
    const IdentifierEntry* entry = scope->FindDeclaration(formula->GetName(), true);
    return entry ? entry->firstObject : nullptr;
}

}  // namespace

// Decides from the upper bound whether the size of the index is known only at run time. The index
// flag is cleared first and set anew, but the domain flag is only ever set here, so one run-time
// index marks the domain whatever its other indexes are.
void SourceParser::MarkRunTimeBound(CIndexObject* index, CDomainObject* domain) {
    index->SetRunTimeSize(false);
    const CFormula* upper = index->GetUpperBound();
    if (!upper)
        return;
    bool runTime = false;
    if (upper->GetKind() == kKindFormulaVariable) {
        const CVelixObject* first = FirstNamedObject(session_.scope, upper);
        // For a bound that is a single name, the first object of that name decides: N declared as
        // a domain parameter gives a fixed size, while a name first used for another kind of
        // object gives a run-time one. An undeclared name does not count as run-time.
        runTime = first && first->GetKind() != kKindDomainParameter;
    } else if (auto* op = dynamic_cast<const CFormulaOperator*>(upper)) {
        // An operand named before any declaration, or a variable reference
        // such as a formal parameter, is known only at run time.
        for (const CFormula* operand : {op->GetLeft(), op->GetRight()}) {
            const CVelixObject* first = FirstNamedObject(session_.scope, operand);
            if (first && (first->GetKind() == kKindFormulaVariable || first->GetKind() == kKindVariableRef))
                runTime = true;
        }
    }
    if (runTime) {
        index->SetRunTimeSize(true);
        domain->SetRunTimeSize(true);
    }
}

// Reads the conditions after the slash and adds them to the domain. It returns nothing, so callers
// look at statementError_. A parenthesised list is complete at its closing parenthesis, whereas a
// list without parentheses goes on for as long as ParseFurtherConditions accepts conditions.
void SourceParser::ParseConditions(CDomainObject* domain) {
    SkipBlanks();
    if (Peek() == '(') {
        // Either a parenthesised list of conditions or a first condition
        // that begins with a parenthesis: one expression tells.
        const int parenLine = line_;
        const int parenColumn = column_;
        AdvanceAndSkip(1);
        CFormula* first = ParseExpression();
        if (!first)
            return;
        SkipBlanks();
        if (Peek() == ',') {
            domain->AddCondition(first);
            ParseFurtherConditions(domain);
            if (statementError_)
                return;
            SkipBlanks();
            if (Peek() != ')') {
                ReportExpected(")");
                ReportAt(parenLine, parenColumn, parenColumn + 3, kMsgNoClosedParenthesis);
                return;
            }
            AdvanceAndSkip(1);
            return;
        }
        // In (I + 1) > J the trial stops after I + 1 and finds no comma, so the parenthesis only
        // opened the first condition. The trial formula is dropped and reading restarts at the
        // parenthesis, which makes I + 1 part of the whole comparison.
        Discard(first);
        SetPosition(parenLine, parenColumn);
    }
    CFormula* first = ParseExpression();
    if (!first)
        return;
    domain->AddCondition(first);
    ParseFurtherConditions(domain);
}

void SourceParser::ParseFurtherConditions(CDomainObject* domain) {
    // After the first, only "=" conditions follow a ","; anything else
    // belongs to the enclosing statement.
    for (;;) {
        SkipBlanks();
        if (Peek() != ',')
            return;
        const int commaLine = line_;
        const int commaColumn = column_;
        AdvanceAndSkip(1);
        CFormula* condition = ParseExpression();
        if (!condition)
            return;
        auto* op = dynamic_cast<CFormulaOperator*>(condition);
        if (!op || op->GetCode() != kOpEqual) {
            // The cursor returns to the comma itself and not behind it, so that the caller still
            // finds the separator. The expression is dropped because the caller will read the same
            // text again.
            Discard(condition);
            SetPosition(commaLine, commaColumn);
            return;
        }
        domain->AddCondition(condition);
    }
}

// --- Operators -----------------------------------------------------------

bool SourceParser::ParseAssignment(const std::string& name, const TokenPlace& target,
                                   const std::vector<CDomainObject*>& domains) {
    // Entered with the cursor on the equals sign, which the caller has checked. The full stop or
    // semicolon after the formula is left to the caller, since a plain statement and a FOR end
    // their assignments differently.
    if (!IsExecutableScope(session_.scope)) {
        ReportAtCursor(kMsgOperatorNotAllowed, 3);
        return false;
    }
    AdvanceAndSkip(1);
    COperatorAssume* assume = session_.scope->NewAssume();
    CVariableRef* targetRef = assume->CreateTarget(session_.scope, name);
    SetObjectPlace(targetRef, target);
    assume->SetDomains(domains);
    CFormula* formula = ParseExpressionOr(kMsgValueExpected);
    if (!formula)
        return false;
    assume->SetFormula(formula);
    // The operator's place runs from the start of the target name to the cursor behind the
    // formula, while the target reference keeps just the name.
    SetObjectPlace(assume, {target.line, target.column, line_, column_});
    return true;
}

// Makes two objects for one COMPUTE: the call, placed at the called name, and an assume operator
// that carries the call and the domains and spans the whole text from the word COMPUTE on.
bool SourceParser::ParseCompute(const std::vector<CDomainObject*>& domains) {
    if (!IsExecutableScope(session_.scope)) {
        ReportAtCursor(kMsgOperatorNotAllowed, 7);
        return false;
    }
    const TokenPlace start = {line_, column_, line_, column_};
    AdvanceOverAndSkip("COMPUTE");
    std::string name;
    if (!ParseRequiredName(name))
        return false;
    const TokenPlace place = LastTokenPlace();
    SkipBlanks();
    // Arguments are optional, so a full stop may follow the name at once. The character is only
    // looked at here: ParseArguments starts at the parenthesis, and ParseFor takes the full stop.
    if (Peek() != '(' && Peek() != '.') {
        ReportExpected("(.");
        return false;
    }
    COperatorCompute* call = session_.scope->NewCompute(name);
    SetObjectPlace(call, place);
    COperatorAssume* assume = session_.scope->NewAssume();
    assume->SetCompute(call);
    assume->SetDomains(domains);
    if (Peek() == '(' && !ParseArguments(call, nullptr, false))
        return false;
    SetObjectPlace(assume, {start.line, start.column, line_, column_});
    return true;
}

// Reads domains separated by semicolons, the word ASSUME, and then operators up to a full stop.
// Every operator gets the complete list of domains, so FOR D1; D2 ASSUME X = 1; Y = 2. gives both
// assignments D1 and D2.
void SourceParser::ParseFor() {
    AdvanceOverAndSkip("FOR");
    std::vector<CDomainObject*> domains;
    for (;;) {
        CDomainObject* domain = ParseDomain(nullptr, true);
        if (!domain)
            return;
        domains.push_back(domain);
        SkipBlanks();
        if (Peek() != ';')
            break;
        AdvanceAndSkip(1);
    }
    MarkTokenStart();
    if (!RequireKeyword("ASSUME"))
        return;
    for (;;) {
        SkipBlanks();
        // The word is tested before a name is read, because it starts a call and not the target of
        // an assignment.
        if (LooksAt("COMPUTE")) {
            if (!ParseCompute(domains))
                return;
        } else {
            std::string name;
            if (!ParseIdentifier(name, true)) {
                ErrorAtMark(kMsgNotRecognized);
                return;
            }
            if (reservedWord_)
                return;
            const TokenPlace place = LastTokenPlace();
            SkipBlanks();
            if (Peek() != '=') {
                ReportExpected();
                return;
            }
            if (!ParseAssignment(name, place, domains))
                return;
        }
        SkipBlanks();
        if (Peek() == '.') {
            Advance(1);
            return;
        }
        // A semicolon is skipped when present but not demanded; without one, the next turn simply
        // tries to read another operator.
        if (Peek() == ';')
            AdvanceAndSkip(1);
    }
}

// Reads the variables of an INPUT or OUTPUT, each with optional attributes, making one operator
// per name. The list may end with a full stop, which leaves the operators without a domain
// reference, or go on with ON and a domain that applies to them all.
bool SourceParser::ParseInputOutput(bool input) {
    AdvanceOverAndSkip(input ? "INPUT" : "OUTPUT");
    if (!IsPartKind(session_.scope->GetKind())) {
        ReportAtCursor(kMsgInputOutputNotAllowed, 6);
        return false;
    }
    std::vector<COperatorInput*> operators;
    // Declared outside the loop because it holds the first format of the whole statement, so that
    // a second one is noticed even on another variable.
    CInOutAttributeFormat* format = nullptr;
    for (;;) {
        std::string name;
        if (!ParseRequiredName(name))
            return false;
        const TokenPlace place = LastTokenPlace();
        COperatorInput* op = input ? session_.scope->NewInput(name) : session_.scope->NewOutput(name);
        SetObjectPlace(op, place);
        SetObjectPlace(op->GetVariableRef(), place);
        operators.push_back(op);
        SkipBlanks();
        if (Peek() == '(') {
            AdvanceAndSkip(1);
            if (!ParseAttributes(op, input, format))
                return false;
        }
        const ListStep step = NextInList(',', '.', {}, false);
        if (step == ListStep::kEnd)
            return true;
        // Neither a comma nor a full stop followed, which is not yet an error, as the ON part may
        // come next.
        if (step == ListStep::kOther)
            break;
    }
    if (!AcceptKeyword("ON")) {
        ReportExpected("ON");
        return false;
    }
    CDomainRef* domainRef = ParseDomainRefName();
    if (!domainRef)
        return false;
    // The reference comes after the list, so the operators are collected first and then all share
    // the one object.
    for (COperatorInput* op : operators)
        op->SetDomainRef(domainRef);
    if (!Expect('.'))
        return false;
    Advance(1);
    return true;
}

bool SourceParser::ParseIntegerLiteral(int& value) {
    if (ParseInteger(value))
        return true;
    // ParseInteger may have reported an error of its own; the general message is added only when
    // it has not, which keeps it to one message per mistake.
    if (!statementError_)
        ErrorAtMark(kMsgIntegerExpected);
    return false;
}

// Reads the attributes of one variable up to the closing parenthesis, with the cursor already past
// the opening one. A faulty attribute either ends the statement by returning false or, for a
// repeated format or a count out of bounds, only clears success_ and lets the list go on.
bool SourceParser::ParseAttributes(COperatorInput* op, bool input, CInOutAttributeFormat*& format) {
    for (;;) {
        SkipBlanks();
        MarkTokenStart();
        const TokenPlace start = LastTokenPlace();
        const char c = Peek();
        const char* const statementWord = input ? "INPUT" : "OUTPUT";
        // FILE and the formats suit both statements; the other attributes call this first, which
        // reports them in an INPUT and gives false.
        auto outputOnly = [&] {
            if (!input)
                return true;
            ErrorAtMark(kMsgIllegalAttribute, {statementWord});
            return false;
        };
        CVelixObject* attribute = nullptr;
        int number = 0;
        bool numberError = false;
        // FILE must be tested before the single letters, or its F would be taken for a format and
        // the rest for a bad width.
        if (LooksAt("FILE")) {
            AdvanceOverAndSkip("FILE");
            if (!Expect('='))
                return false;
            AdvanceAndSkip(1);
            if (!Expect('\''))
                return false;
            std::string fileName;
            if (!ReadQuoted(fileName, '\''))
                return false;
            op->SetFileName(fileName);
        } else if (c == 'I' || c == 'F' || c == 'E' || c == 'D') {
            const int code = c == 'I' ? kFormatI : c == 'F' ? kFormatF : c == 'E' ? kFormatE : kFormatD;
            Advance(1);
            int width = 0;
            int decimals = 0;
            if (!ParseIntegerLiteral(width))
                return false;
            if (code != kFormatI) {
                SkipBlanks();
                if (Peek() != '.') {
                    ReportExpected(".");
                    return false;
                }
                Advance(1);
                if (!ParseIntegerLiteral(decimals))
                    return false;
            }
            // A width below 1, or negative decimals, cannot be written.
            if (width < 1 || decimals < 0) {
                // Reading the numbers may have moved the mark, so it goes back to the format
                // letter for the message.
                markLine_ = start.line;
                markColumn_ = start.column;
                ErrorAtMark(kMsgIllegalAttribute, {statementWord});
                return false;
            }
            CInOutAttributeFormat* added = op->NewFormatAttribute(code, width, decimals);
            SetObjectPlace(added, {start.line, start.column, line_, column_});
            if (format) {
                // The new format is still added; the statement goes on.
                CompilerMessage message(PlaceOf(format), PlaceOf(added), kSeverityError);
                FormatCompilerMessage(message, kMsgRepeatedFormat);
                context_.AddMessage(message);
                success_ = false;
            } else {
                // Only the first format is remembered, so a third one is also reported against the
                // first and not against the second.
                format = added;
            }
        } else if (LooksAt("STR") || LooksAt("TAB") || LooksAt("GAP")) {
            if (!outputOnly())
                return false;
            // The three words have three letters each, so one cut serves for all. The copy is
            // needed after the cursor has moved on, when the word selects the attribute to make.
            const std::string keyword(CurrentText().substr(0, 3));
            ParseKeywordInteger(keyword, number, numberError);
            if (numberError)
                return false;
            AdvanceAndSkip(1);
            // The count is written out in full (blanks, tabs, line ends), so
            // it is bounded before anything is made of it; the list goes on
            // without an attribute that is out of bounds.
            if (number < 0 || number > kMaxAttributeCount) {
                // Counts of 0 and 1000 are accepted, while -1 and 1001 are reported here. The
                // message covers the three letters of the keyword.
                CompilerMessage message(start.line, start.column, start.column + 3, file_, kSeverityError);
                FormatCompilerMessage(message, kMsgIllegalAttribute, {statementWord});
                AddParserMessage(message);
                success_ = false;
            } else {
                if (keyword == "STR")
                    attribute = op->NewStrAttribute(number);
                else if (keyword == "TAB")
                    attribute = op->NewTabAttribute(number);
                else
                    attribute = op->NewGapAttribute(number);
                SetObjectPosition(attribute);
            }
        } else if (LooksAt("ORDER")) {
            if (!outputOnly() || !ParseOrderAttribute(op))
                return false;
        } else if (LooksAt("ALL")) {
            if (!outputOnly())
                return false;
            AdvanceOverAndSkip("ALL");
            // The cast relies on the outputOnly check above: past it the statement is an OUTPUT,
            // whose operators come from NewOutput.
            Cast<COperatorOutput>(op)->SetAll();
        } else if (c == '\'') {
            if (!outputOnly())
                return false;
            std::string text;
            if (!ReadQuoted(text, '\''))
                return false;
            SetObjectPlace(op->NewStringAttribute(text), {start.line, start.column, line_, column_});
        } else {
            ReportExpected("IFED");
            return false;
        }
        const ListStep step = NextInList(',', ')', ",)");
        if (step != ListStep::kNext)
            return step == ListStep::kEnd;
    }
}

// Adds one order attribute per index name, in the order written, so ORDER (J, I) adds J before I.
// The index reference and its attribute share the place of the name.
bool SourceParser::ParseOrderAttribute(COperatorInput* op) {
    AdvanceOverAndSkip("ORDER");
    if (!Expect('('))
        return false;
    AdvanceAndSkip(1);
    for (;;) {
        std::string index;
        if (!ParseRequiredName(index))
            return false;
        const TokenPlace place = LastTokenPlace();
        CIndexRef* reference = session_.scope->NewIndexRef(index);
        SetObjectPlace(reference, place);
        SetObjectPlace(op->NewOrderAttribute(reference), place);
        const ListStep step = NextInList(',', ')', ",)");
        if (step != ListStep::kNext)
            return step == ListStep::kEnd;
    }
}

// Reads DISTRIBUTION INDEX or DISTRIBUTED INDEX and a list of names with optional constant bounds.
// The scope decides who owns the indexes: a part keeps its own, in separate groups for the two
// statements, and otherwise the program scope makes them.
void SourceParser::ParseDistributionIndexes(bool distributed) {
    AdvanceOverAndSkip(distributed ? "DISTRIBUTED" : "DISTRIBUTION");
    if (!RequireKeyword("INDEX"))
        return;
    const ObjectKind kind = session_.scope->GetKind();
    auto* part = DynCast<CPartObject>(session_.scope);
    // A part may have either statement. Outside a part only the program scope passes, and only
    // with DISTRIBUTION; this also ensures that a null part below means the program.
    if (!part && (distributed || kind != kKindProgram)) {
        ErrorAtMark(kMsgDistributionNotAllowed);
        return;
    }
    for (;;) {
        std::string name;
        if (!ParseRequiredName(name))
            return;
        const TokenPlace place = LastTokenPlace();
        CDistributionIndex* index = !part         ? session_.scope->NewDistributionIndex(name)
                                    : distributed ? part->AddDistributedIndex(name)
                                                  : part->AddDistributionIndex(name);
        SetObjectPlace(index, place);
        SkipBlanks();
        // The bounds are optional integer literals: P alone sets none, P = 4 sets only the lower
        // constant, and P = 1 .. 4 sets both.
        if (Peek() == '=') {
            AdvanceAndSkip(1);
            int lower = 0;
            if (!ParseIntegerLiteral(lower))
                return;
            index->SetLowerConst(session_.scope->GetIntegerConst(lower));
            SkipBlanks();
            if (LooksAt("..")) {
                AdvanceAndSkip(2);
                int upper = 0;
                if (!ParseIntegerLiteral(upper))
                    return;
                index->SetUpperConst(session_.scope->GetIntegerConst(upper));
                SkipBlanks();
            }
        }
        if (NextInList(',', '.', ",.") != ListStep::kNext)
            return;
    }
}
