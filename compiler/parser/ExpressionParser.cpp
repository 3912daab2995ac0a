// Expressions: operands and operators of one level are collected in a list
// and then reduced by precedence classes; parentheses, arguments and index
// conditions are parsed by recursion.
#include <algorithm>
#include <cassert>
#include <iterator>
#include <list>
#include <utility>
#include <vector>

#include "model/BuiltinFunctions.h"
#include "model/DomainObject.h"
#include "model/Formula.h"
#include "model/IndexObject.h"
#include "model/OperatorObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"
#include "model/VelixConst.h"
#include "parser/SourceParser.h"

namespace {

// Parentheses, brackets, argument lists and nested domains deeper than this
// are refused, so that no input can exhaust the stack.
constexpr int kMaxNesting = 200;

// The deepest formula tree the parser builds (an operator chain such as
// a + a + ... or - - ... a is as deep as it is long). Every later walk of a
// formula (determination, type, text, code generation) recurses along its
// depth, so this bounds their stack; deeper formulas are refused.
constexpr int kMaxFormulaDepth = 4000;

// The depth of a subtree, walked without recursion.
int SubtreeDepth(const CVelixObject* root) {
    int deepest = 0;
    std::vector<std::pair<const CVelixObject*, int>> pending{{root, 1}};
    while (!pending.empty()) {
        const auto [object, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (const CVelixObject* child : object->GetChildren())
            pending.emplace_back(child, depth + 1);
    }
    return deepest;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The precedence class of an operator code: a smaller class binds tighter.
int OperatorClass(int code) {
    switch (code) {
    case kOpDivide:
    case kOpModulo:
    case kOpMultiply:
    case kOpPower: return 1;
    case kOpAdd:
    case kOpSubtract: return 2;
    case kOpRange: return 3;
    case kOpEqual:
    case kOpNotEqual:
    case kOpGreater:
    case kOpLess:
    case kOpGreaterEqual:
    case kOpLessEqual: return 4;
    case kOpNot: return 5;
    case kOpAnd: return 6;
    case kOpOr: return 7;
    default: return 0;
    }
}

// The symbol operator at the start of the text: its code and length, or -1.
int SymbolOperator(char c, char next, int& length) {
    length = 1;
    switch (c) {
    case '%': return kOpModulo;
    case '*':
        if (next == '*') {
            length = 2;
            return kOpPower;
        }
        return kOpMultiply;
    case '+': return kOpAdd;
    case '-': return kOpSubtract;
    case '/': return kOpDivide;
    case '=': return kOpEqual;
    case '<':
        if (next == '=' || next == '>') {
            length = 2;
            return next == '=' ? kOpLessEqual : kOpNotEqual;
        }
        return kOpLess;
    case '>':
        if (next == '=' || next == '<') {
            length = 2;
            return next == '=' ? kOpGreaterEqual : kOpNotEqual;
        }
        return kOpGreater;
    default: return -1;
    }
}

}  // namespace

// One entry of the list an expression level is collected in.
struct SourceParser::ExpressionItem {
    CFormula* node;
    // An operator node that has no operands yet, with its code.
    bool pending = false;
    int code = -1;
    bool unary = false;
    // Twice the class at which the operator is reduced; a unary operator
    // behind a binary one of the same or a tighter class gets the odd step
    // just below that operator, so that it applies to the operand after it.
    int step = 0;
    // The depth of the node's tree once its operands are in place.
    int depth = 1;
};

bool SourceParser::EnterNesting() {
    // The expression or domain of the statement itself is the first level,
    // so kMaxNesting parentheses inside it are still accepted.
    if (nesting_ > kMaxNesting) {
        if (!statementError_)
            ReportAt(line_, column_, column_ + 1, kMsgParenthesesTooDeep, {kMaxNesting});
        return false;
    }
    ++nesting_;
    return true;
}

CFormula* SourceParser::ParseExpression() {
    if (!EnterNesting())
        return nullptr;
    SkipBlanks();
    PushPosition();
    std::list<ExpressionItem> items;
    auto operandExpected = [&items] { return items.empty() || items.back().pending; };
    auto fail = [&]() -> CFormula* {
        for (ExpressionItem& item : items)
            Discard(item.node);
        --nesting_;
        return nullptr;
    };
    auto appendOperator = [&](int code, int length) {
        PushPosition();
        Advance(length);
        auto* node = new (Model()) CFormulaOperator(code);
        SetObjectPosition(node);
        ExpressionItem item{node, true, code};
        items.push_back(item);
    };

    while (!AtEndOfFile()) {
        SkipBlanks();
        if (AtEndOfFile())
            break;
        const char c = Peek();
        int length = 0;
        const int symbol = SymbolOperator(c, PeekAt(1), length);
        if (symbol >= 0) {
            // "-" may stand where an operand is expected (a unary minus); the
            // others need an operand before them.
            if (symbol != kOpSubtract && operandExpected()) {
                ReportExpected();
                return fail();
            }
            appendOperator(symbol, length);
            continue;
        }
        if (c == '(') {
            if (!operandExpected()) {
                ReportExpected();
                return fail();
            }
            const int parenLine = line_;
            const int parenColumn = column_;
            AdvanceAndSkip(1);
            CFormula* inner = ParseExpression();
            if (!inner)
                return fail();
            SkipBlanks();
            if (Peek() != ')') {
                ReportExpected(")");
                ReportAt(parenLine, parenColumn, parenColumn + 3, kMsgNoClosedParenthesis);
                Discard(inner);
                return fail();
            }
            Advance(1);
            ExpressionItem item{inner};
            item.depth = lastExpressionDepth_;
            items.push_back(item);
            continue;
        }
        int word = -1;
        if (LooksAt("AND")) {
            word = kOpAnd;
            length = 3;
        } else if (LooksAt("OR")) {
            word = kOpOr;
            length = 2;
        } else if (LooksAt("NOT")) {
            word = kOpNot;
            length = 3;
        } else if (rangeFlag_ && LooksAt("..")) {
            word = kOpRange;
            length = 2;
        }
        if (word >= 0) {
            // NOT is unary only: it stands where an operand is expected; the
            // others need an operand before them.
            if ((word == kOpNot) != operandExpected()) {
                ReportExpected();
                return fail();
            }
            appendOperator(word, length);
            SkipBlanks();
            continue;
        }
        if (!operandExpected())
            break;
        bool ended = false;
        CFormula* operand = ParseOperand(ended);
        if (ended)
            break;
        if (!operand)
            return fail();
        ExpressionItem item{operand};
        item.depth = SubtreeDepth(operand);
        items.push_back(item);
    }
    if (items.empty() || items.back().pending) {
        ReportExpected();
        return fail();
    }
    const CFormula* tooDeep = nullptr;
    CFormula* root = ReduceExpression(items, tooDeep);
    if (tooDeep) {
        if (!statementError_)
            ReportAt(tooDeep->GetLine(), tooDeep->GetColumn(), tooDeep->GetColumn() + 1, kMsgExpressionTooDeep,
                     {kMaxFormulaDepth});
        Discard(root);
        --nesting_;
        return nullptr;
    }
    SetObjectPosition(root);
    --nesting_;
    return root;
}

CFormula* SourceParser::ReduceExpression(std::list<ExpressionItem>& items, const CFormula*& tooDeep) {
    // The step of every operator: binary ones reduce at twice their class,
    // a unary one at twice its class, or just below the operator before it
    // when that binds as tight or tighter.
    const ExpressionItem* previous = nullptr;
    for (ExpressionItem& item : items) {
        if (item.pending) {
            const int own = 2 * OperatorClass(item.code);
            item.unary = !previous || previous->pending;
            item.step = own;
            if (item.unary && previous)
                item.step = std::min(own, previous->unary ? previous->step : 2 * OperatorClass(previous->code) - 1);
        }
        previous = &item;
    }
    // The first node (in reduction order) that lies too deep.
    tooDeep = nullptr;
    auto noteDepth = [&tooDeep](const ExpressionItem& item) {
        // A leaf is depth 1: the operations nested above it are one fewer.
        if (!tooDeep && item.depth - 1 > kMaxFormulaDepth)
            tooDeep = item.node;
    };
    for (const ExpressionItem& item : items)
        noteDepth(item);
    constexpr int kLastStep = 2 * 7;
    for (int step = 1; step <= kLastStep; ++step) {
        // Unary operators of this step, from right to left, so that a chain
        // such as - - a applies the inner one first.
        for (auto it = items.end(); it != items.begin();) {
            --it;
            if (!it->pending || !it->unary || it->step != step)
                continue;
            auto operand = std::next(it);
            assert(operand != items.end() && !operand->pending && "a unary operator has its operand reduced");
            Cast<CFormulaOperator>(it->node)->SetLeft(operand->node);
            it->depth = operand->depth + 1;
            items.erase(operand);
            it->pending = false;
            noteDepth(*it);
        }
        if (step % 2 != 0)
            continue;
        // Binary operators of this class, from left to right.
        for (auto it = items.begin(); it != items.end(); ++it) {
            if (!it->pending || it->unary || it->step != step)
                continue;
            auto left = std::prev(it);
            auto right = std::next(it);
            assert(right != items.end() && !left->pending && !right->pending && "binary operands are reduced");
            auto* node = Cast<CFormulaOperator>(it->node);
            node->SetLeft(left->node);
            node->SetRight(right->node);
            it->depth = std::max(left->depth, right->depth) + 1;
            items.erase(left);
            items.erase(right);
            it->pending = false;
            noteDepth(*it);
        }
    }
    assert(items.size() == 1 && "the reduction leaves one root");
    lastExpressionDepth_ = items.front().depth;
    return items.front().node;
}

CFormula* SourceParser::ParseOperand(bool& ended) {
    if (!IsDigit(Peek()))
        return ParseNameOperand(ended);
    // A real literal exactly when the digits are followed by "." and a digit;
    // otherwise a following "." is left to the caller.
    int digits = 0;
    while (IsDigit(PeekAt(digits)))
        ++digits;
    CVelixConst* literal = nullptr;
    if (PeekAt(digits) == '.' && IsDigit(PeekAt(digits + 1))) {
        double value = 0;
        const ValueType type = ParseReal(value);
        if (!type) {
            if (!statementError_)
                ErrorAtMark(kMsgDoubleExpected);
            return nullptr;
        }
        if (type == kTypeDouble)
            literal = session_.scope->GetDoubleConst(value);
        else
            literal = session_.scope->GetRealConst(static_cast<float>(value));
    } else {
        int value = 0;
        if (!ParseInteger(value)) {
            if (!statementError_)
                ErrorAtMark(kMsgIntegerExpected);
            return nullptr;
        }
        literal = session_.scope->GetIntegerConst(value);
    }
    auto* node = new (Model()) CFormulaValue(literal);
    SetObjectPlace(node, LastTokenPlace());
    return node;
}

CFormula* SourceParser::ParseNameOperand(bool& ended) {
    std::string name;
    if (LooksAt("LEFT(") || LooksAt("RIGHT(")) {
        // Written in capitals with "(" right after, the neighbour functions
        // are no misused reserved words.
        MarkTokenStart();
        name = LooksAt("LEFT(") ? "LEFT" : "RIGHT";
        AdvanceOver(name);
    } else {
        if (!ParseIdentifier(name, true)) {
            ended = true;
            return nullptr;
        }
        if (reservedWord_)
            return nullptr;
    }
    const TokenPlace place = LastTokenPlace();
    SkipBlanks();
    if (Peek() != '(') {
        auto* variable = new (Model()) CFormulaVariable();
        variable->SetIdentifier(session_.scope->GetIdentifierEntry(name));
        SetObjectPlace(variable, place);
        if (Peek() == '[' && !ParseIndexConditions(variable)) {
            Discard(variable);
            return nullptr;
        }
        return variable;
    }

    CFormulaFunction* function = nullptr;
    const std::optional<ReductionId> reduction = FindReductionFunction(name);
    const int arithmetic = FindArithmeticFunction(name);
    const int neighbour = FindLRFunction(name);
    if (reduction) {
        function = new (Model()) CFormulaReductionFunction(session_.scope, *reduction);
    } else if (arithmetic != kArithmeticNotFound) {
        function = new (Model()) CFormulaArithmeticFunction(session_.scope, arithmetic);
    } else if (neighbour != kLRNotFound) {
        function = new (Model()) CFormulaLRFunction(session_.scope, neighbour);
    } else {
        function = new (Model()) CFormulaFunction(session_.scope);
        function->SetIdentifier(session_.scope->GetIdentifierEntry(name));
    }
    SetObjectPlace(function, place);
    bool ok = false;
    if (reduction)
        ok = ParseReductionArguments(Cast<CFormulaReductionFunction>(function));
    else
        ok = ParseArguments(nullptr, function, false);
    if (!ok) {
        Discard(function);
        return nullptr;
    }
    return function;
}

bool SourceParser::ParseReductionArguments(CFormulaReductionFunction* reduction) {
    // NAME "(" "(" domain ")" expression ")"
    const int parenLine = line_;
    const int parenColumn = column_;
    AdvanceAndSkip(1);
    if (Peek() != '(') {
        ReportExpected("(");
        return false;
    }
    AdvanceAndSkip(1);
    CDomainRef* domain = ParseDomainRefName();
    if (!domain)
        return false;
    reduction->SetDomainRef(domain);
    if (!Expect(')'))
        return false;
    AdvanceAndSkip(1);
    return ParseArgumentList(parenLine, parenColumn, nullptr, reduction, true);
}

bool SourceParser::ParseIndexConditions(CFormulaVariable* variable) {
    const int bracketLine = line_;
    const int bracketColumn = column_;
    AdvanceAndSkip(1);
    for (;;) {
        CFormula* formula = ParseExpression();
        if (!formula)
            return false;
        CIndexCondition* condition = variable->AddIndexCondition(session_.scope, formula);
        if (!statementError_)
            condition->CopyPosition(*formula);
        SkipBlanks();
        if (Peek() == ',') {
            AdvanceAndSkip(1);
            continue;
        }
        if (Peek() == ']') {
            Advance(1);
            return true;
        }
        ReportAt(bracketLine, bracketColumn, bracketColumn + 3, kMsgNoClosedParenthesis);
        return false;
    }
}

bool SourceParser::ParseArguments(COperatorCompute* call, CFormulaFunction* function, bool reduction) {
    const int parenLine = line_;
    const int parenColumn = column_;
    AdvanceAndSkip(1);
    return ParseArgumentList(parenLine, parenColumn, call, function, reduction);
}

bool SourceParser::ParseArgumentList(int parenLine, int parenColumn, COperatorCompute* call, CFormulaFunction* function,
                                     bool reduction) {
    if (!EnterNesting())
        return false;
    const bool ok = ParseArgumentItems(parenLine, parenColumn, call, function, reduction);
    --nesting_;
    return ok;
}

bool SourceParser::ParseArgumentItems(int parenLine, int parenColumn, COperatorCompute* call,
                                      CFormulaFunction* function, bool reduction) {
    ParameterKind kind = kParamIn;
    bool resultSeen = false;
    bool atStart = true;
    bool afterArgument = false;
    bool argumentAllowed = true;
    for (;;) {
        SkipBlanks();
        if (Peek() == ')') {
            AdvanceAndSkip(1);
            return true;
        }
        if (AtEndOfFile() || Peek() == '.') {
            ReportAt(parenLine, parenColumn, parenColumn + 3, kMsgNoClosedParenthesis);
            return false;
        }
        // RESULT stands first or right after an argument without ",", once;
        // after a "," it is read as a name.
        if (LooksAt("RESULT") && !resultSeen && (atStart || afterArgument)) {
            AdvanceOverAndSkip("RESULT");
            resultSeen = true;
            kind = kParamResult;
            atStart = false;
            afterArgument = false;
            argumentAllowed = true;
            continue;
        }
        if (!argumentAllowed) {
            ReportExpected();
            return false;
        }
        CFormula* formula = ParseExpression();
        if (!formula)
            return false;
        CDomainObject* domain = nullptr;
        SkipBlanks();
        if (AcceptKeyword("ON")) {
            domain = ParseDomain(nullptr);
            if (!domain) {
                Discard(formula);
                return false;
            }
        }
        CActualParameter* argument =
            call ? call->AddArgument(formula, kind, domain) : function->AddArgument(formula, kind, domain);
        if (!statementError_)
            argument->CopyPosition(*formula);
        atStart = false;
        argumentAllowed = false;
        afterArgument = true;
        SkipBlanks();
        if (!reduction && Peek() == ',') {
            AdvanceAndSkip(1);
            argumentAllowed = true;
            afterArgument = false;
        }
    }
}
