#pragma once
// The recursive-descent parser of one source file. It turns the file into the
// object model: the parser of a main source file creates the program scope
// and owns the whole model of the file; INCLUDE runs a nested parser over the
// included file that adds to the same model.
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "model/ModelContext.h"
#include "parser/SourceCursor.h"

class CDomainObject;
class CDomainRef;
class CFormula;
class CFormulaFunction;
class CFormulaReductionFunction;
class CFormulaVariable;
class CIndexObject;
class CInOutAttributeFormat;
class COperatorInput;
class CIteration;
class COperatorCompute;
class CProgramObject;
class CScopeObject;
class CVelixObject;

// Parts, functions, iterations, their BOUNDARY and INITIAL scopes and blocks:
// the scopes that hold operators.
bool IsExecutableScope(const CScopeObject* scope);

// What the parser of a main source file shares with the parsers of the files
// it includes: the model being built and the innermost open scope.
struct ParseSession {
    explicit ParseSession(CompilerContext& context);
    ~ParseSession();

    // The memory and side tables of the model; it goes last.
    ModelContext model;
    // Every declaration and operator is created in it.
    CScopeObject* scope = nullptr;
    // Nodes dropped on error paths. They live as long as the model, since
    // identifier entries may name them as first objects.
    std::vector<std::unique_ptr<CVelixObject>> discarded;
    // Set when the source passed a limit that ends its parse: the parsers of
    // the file and of its includes read no further.
    bool stopped = false;
};

class SourceParser : public SourceCursor {
public:
    // The parser of a main source file, which owns the file's model; the
    // run's context takes its messages and included files.
    SourceParser(CompilerContext& context, SourceFile* file);
    ~SourceParser();

    // The statement loop over the whole file; answers the success flag.
    bool Parse();
    // The program scope when the parse succeeded, else null.
    CProgramObject* GetProgramScope() const;
    // The program scope, also after a failed parse.
    CProgramObject* GetModel() const;
    // What the model's objects are made in.
    ModelContext& Model() const { return session_.model; }

    // --- Expressions ----------------------------------------------------
    // One expression at the cursor, or null after a syntax error.
    CFormula* ParseExpression();
    // An argument list from "(" to ")", into the call or the function node.
    bool ParseArguments(COperatorCompute* call, CFormulaFunction* function, bool reduction);

    // --- Declarations and operators -------------------------------------
    // forClause: the domain of a FOR, which the name alone may make.
    CDomainObject* ParseDomain(const std::string* name, bool forClause = false);
    CIndexObject* ParseIndexRange(const std::string& name);
    void MarkRunTimeBound(CIndexObject* index, CDomainObject* domain);
    void ParseConditions(CDomainObject* domain);
    // NAME "=" expression, with the cursor on "="; `target` is where the name stands.
    bool ParseAssignment(const std::string& name, const TokenPlace& target, const std::vector<CDomainObject*>& domains);
    bool ParseCompute(const std::vector<CDomainObject*>& domains);
    bool ParseInputOutput(bool input);
    void ParseDistributionIndexes(bool distributed);

    // --- Conditional compilation ----------------------------------------
    bool ParseCondition();
    bool EvaluateCondition(CFormula* formula);

    // Closes the scopes that END PART leaves open, reporting each.
    void CloseScopesAtEndPart();

private:
    struct ExpressionItem;

    // The parser of an INCLUDE file at `includeLine` of the includer's file.
    SourceParser(SourceFile* file, SourceParser& includer, int includeLine);

    // The statement at the cursor, by its first word.
    void ParseStatement();
    bool HandleDirective();
    bool IsActive() const;

    void ParseInclude();
    void ParseEnd();
    void ParsePrefixedStatement();
    // After an item of a list: the separator goes on to the next item, the
    // closing character ends the list; anything else is reported (with the
    // expected text, or "Unexpected token" without one) when asked to.
    enum class ListStep { kNext, kEnd, kOther };
    ListStep NextInList(char separator, char end, std::string_view expected, bool report = true);
    // A word that must follow (with the blanks after it); otherwise "VELIX
    // construction not recognized" at the mark.
    bool RequireKeyword(std::string_view keyword);
    // A name where one is required: message 4 when missing; false for a
    // missing name or a reserved word.
    bool ParseRequiredName(std::string& name);
    // A name that becomes a domain reference in the current scope.
    CDomainRef* ParseDomainRefName();
    ValueType ParseOptionalTypeWord();
    void ParseIterationHeader(CIteration* iteration);
    void ParsePartHeader(bool cuda, bool main);
    void ParseFunctionHeader(bool cuda);
    void ParseFormalParameters(CScopeObject* part, bool resultAllowed);
    void ParseExternal(int mark);
    void ParseBlock(char symbol);
    void ParseIteration();
    void ParseIterationScope(bool boundary);
    void ParseExitWhen();
    void ParseNamedDefinitions(bool constants);
    void ParseVariableDeclaration();
    void ParseNameStatement();
    void ParseFor();
    bool ParseDomainBody(CDomainObject* domain, const std::string* name);
    bool ParseDomainReference(CDomainObject* domain, bool slashRequired);
    // The reference child of a name already read, and the conditions after "/".
    bool AttachDomainReference(CDomainObject* domain, const std::string& reference, const TokenPlace& place,
                               bool slashRequired);
    CDomainObject* ParseForDomainName();
    bool ParseRangeList(CDomainObject* domain);
    void ParseFurtherConditions(CDomainObject* domain);
    // The attributes of one INPUT or OUTPUT item after "("; `format` is the
    // statement's first format.
    bool ParseAttributes(COperatorInput* op, bool input, CInOutAttributeFormat*& format);
    bool ParseOrderAttribute(COperatorInput* op);
    // An integer literal; message 6 when there is none.
    bool ParseIntegerLiteral(int& value);
    // Pushes the start of the current statement on the position stack.
    void PushStatementStart();
    // Leaves the current scope for its owner.
    void LeaveScope();
    // Reports a scope error at the cursor, `length` columns long.
    void ReportAtCursor(MessageId id, int length);
    // Requires the character; reports it as expected otherwise.
    bool Expect(char c);
    // An expression that failed without a message of its own gets `id`.
    CFormula* ParseExpressionOr(MessageId id);

    CFormula* ParseOperand(bool& ended);
    CFormula* ParseNameOperand(bool& ended);
    bool ParseReductionArguments(CFormulaReductionFunction* reduction);
    bool ParseIndexConditions(CFormulaVariable* variable);
    bool ParseArgumentList(int parenLine, int parenColumn, COperatorCompute* call, CFormulaFunction* function,
                           bool reduction);
    bool ParseArgumentItems(int parenLine, int parenColumn, COperatorCompute* call, CFormulaFunction* function,
                            bool reduction);
    // Builds the tree of one level; `tooDeep` becomes the first node whose
    // tree is deeper than the formula depth limit, if any.
    CFormula* ReduceExpression(std::list<ExpressionItem>& items, const CFormula*& tooDeep);
    // One level deeper in parentheses, argument lists or nested domains;
    // false (reported) beyond the limit.
    bool EnterNesting();
    // Whether one more block or iteration may open inside the current scope;
    // beyond the limit it is reported at the mark and the parse stops, so
    // that no later walk of the model meets a nest deeper than the limit.
    bool MayOpenScope();
    // A node dropped on an error path; it stays alive with the model, since
    // identifier entries may point at it.
    void Discard(CVelixObject* node);

    // Open #if states of this run of Parse: whether the code is active there.
    std::vector<bool> conditions_;
    // Nesting of parentheses, brackets, argument lists and nested domains.
    int nesting_ = 0;
    // The tree depth of the expression last parsed.
    int lastExpressionDepth_ = 0;
    int statementLine_ = 0;
    int statementColumn_ = 0;
    // Only the parser of the main file owns the session.
    std::unique_ptr<ParseSession> ownSession_;
    ParseSession& session_;
    bool ownsModel_;
};
