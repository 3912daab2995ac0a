/*
 * Turns calls of the overridden emitters into readable text. An override hands its name and
 * arguments to recording::Call, which asks a Text overload for each argument and joins the
 * answers; Record then stores the line in log and in the generator's own lines_. Because the
 * overrides sit in a template over the base class, they can be laid over a language generator or,
 * as in RecordingGenerator, over CodeGenerator with stubbed language operations. ReplayCommands is
 * public here so that a test can queue commands, replay them and read log.
 */
#pragma once
// Generators that record every emitter call as one text line, such as
// EmitCall("f", {a, b}), both in a log and as an output line, so that tests
// see which emitter each replayed command reached and with what arguments.
#include <sstream>
#include <string>
#include <vector>

#include "codegen/CodeGenerator.h"

namespace recording {

// Callers must pass a std::string: a bare char pointer would pick the bool overload below, since
// the built-in conversion to bool ranks above the one to std::string, and would print true.
inline std::string Text(const std::string& text) { return "\"" + text + "\""; }
inline std::string Text(int32_t number) { return std::to_string(number); }
inline std::string Text(bool flag) { return flag ? "true" : "false"; }
// Shows only whether a pointer was passed, because an address can differ from run to run and no
// expected line could hold it.
inline std::string Text(const COperatorOutput* op) { return op ? "op" : "null"; }

// Index i with lower text 1, upper text 10 and shift 0 gives i:1..10; shift 2 gives i:1..10~2. A
// line without ~ therefore means shift 0.
inline std::string Text(const IndexBounds& b) {
    std::ostringstream out;
    out << b.indexName << ":" << b.GetLowerText() << ".." << b.GetUpperText();
    if (b.shift != 0)
        out << "~" << b.shift;
    return out.str();
}

// Declared ahead because the ArrayDescriptor overload below prints its list of bounds and, not
// being a template, needs a matching overload declared before it.
template <typename Item>
std::string Text(const std::vector<Item>& items);

// The variable stays unquoted, unlike a plain text argument: kind 1 on variable s gives 1:s.
inline std::string Text(const OpenMPReduction& r) { return Text(int32_t{r.kind}) + ":" + r.variable; }

// The flags come first without a separator, then the type number and the bounds: a result of type
// number 3 without bounds gives R3{}, a device array of that type D3{}.
inline std::string Text(const ArrayDescriptor& d) {
    return std::string(d.isResult ? "R" : "") + (d.isDeviceArray ? "D" : "") + Text(int32_t{d.type}) + Text(d.bounds);
}

// Overloads for item types must stand above this definition. Argument-dependent lookup searches
// only the namespaces of the item type, so for a type from outside recording an overload declared
// later would not be found. An empty list gives {}.
template <typename Item>
std::string Text(const std::vector<Item>& items) {
    std::string text = "{";
    for (size_t i = 0; i < items.size(); ++i)
        text += (i ? ", " : "") + Text(items[i]);
    return text + "}";
}

// The fold over the comma operator runs from left to right, so arguments keep their order. The
// separator is empty for the first one and set after it: P and 0 grow EmitStartPart( to
// EmitStartPart("P" and then to EmitStartPart("P", 0). Without arguments the result is, for
// example, EmitElse().
template <typename... Args>
std::string Call(const char* name, const Args&... args) {
    std::string line = std::string(name) + "(";
    std::string separator;
    ((line += separator + Text(args), separator = ", "), ...);
    return line + ")";
}

}  // namespace recording

// Records every emitter of `Base`, a generator class; the other operations
// stay those of `Base`.
template <typename Base>
class Recording : public Base {
public:
    using Base::ReplayCommands;

    // Lines in call order. This class adds to them in Record and does not empty them, so a second
    // replay on the same object appends to the first.
    std::vector<std::string> log;

// Params is a bracketed parameter list, so its commas do not split the macro arguments; the values
// to print follow it. The ## drops the comma before them when there are none. With override the
// build stops if a signature differs from the virtual one in Base. Codes and kinds go through
// int32_t{...}, which picks the number overload and refuses a narrowing conversion. An emitter
// without an entry here keeps the behaviour of Base and is not recorded.
#define VELIX_RECORD(Name, Params, ...) \
    void Name Params override { Record(recording::Call(#Name, ##__VA_ARGS__)); }

    VELIX_RECORD(EmitComment, (const std::string& a), a)
    VELIX_RECORD(EmitSpecComment, (const std::string& a), a)
    VELIX_RECORD(EmitStartMainPart, (const std::string& a), a)
    VELIX_RECORD(EmitEndMainPart, ())
    VELIX_RECORD(EmitStartPart, (const std::string& a, int32_t b), a, b)
    VELIX_RECORD(EmitEndPart, ())
    VELIX_RECORD(EmitStartFunction, (const std::string& a, TypeCode b, int32_t c), a, int32_t{b}, c)
    VELIX_RECORD(EmitEndFunction, (const std::string& a), a)
    VELIX_RECORD(EmitStartKernel, (const std::string& a), a)
    VELIX_RECORD(EmitEndKernel, ())
    VELIX_RECORD(EmitFormalVariable, (TypeCode a, const std::string& b, const BoundsList& c, int32_t d), int32_t{a}, b,
                 c, d)
    VELIX_RECORD(EmitFormalVariablePtr, (TypeCode a, const std::string& b, const BoundsList& c), int32_t{a}, b, c)
    VELIX_RECORD(EmitInclude, (const std::string& a), a)
    VELIX_RECORD(EmitVariable,
                 (TypeCode a, const std::string& b, StorageKind c, const std::string& d, bool e, const BoundsList& f),
                 int32_t{a}, b, int32_t{c}, d, e, f)
    VELIX_RECORD(EmitCommon, (const std::string& a, const TextList& b), a, b)
    VELIX_RECORD(EmitExternalPart, (const std::string& a, const std::vector<ArrayDescriptor>& b, int32_t c), a, b, c)
    VELIX_RECORD(EmitExternalFunction,
                 (const std::string& a, const std::vector<ArrayDescriptor>& b, TypeCode c, int32_t d), a, b, int32_t{c},
                 d)
    VELIX_RECORD(EmitConstant, (const std::string& a, const std::string& b, TypeCode c), a, b, int32_t{c})
    VELIX_RECORD(EmitVariablePtr,
                 (TypeCode a, const std::string& b, StorageKind c, const std::string& d, bool e, const BoundsList& f),
                 int32_t{a}, b, int32_t{c}, d, e, f)
    VELIX_RECORD(EmitAllocate, (TypeCode a, const std::string& b, bool c, const BoundsList& d), int32_t{a}, b, c, d)
    VELIX_RECORD(EmitDeallocate, (const std::string& a, bool b), a, b)
    VELIX_RECORD(EmitFor, (const std::string& a, const IndexBounds& b, const std::string& c), a, b, c)
    VELIX_RECORD(EmitForEx,
                 (const std::string& a, const std::string& b, const std::string& c, int32_t d, const std::string& e), a,
                 b, c, d, e)
    VELIX_RECORD(EmitEndFor, ())
    VELIX_RECORD(EmitLabel, (int32_t a), a)
    VELIX_RECORD(EmitGoto, (int32_t a), a)
    VELIX_RECORD(EmitIfThen, (const std::string& a, int32_t b, const std::string& c, bool d), a, b, c, d)
    VELIX_RECORD(EmitElse, ())
    VELIX_RECORD(EmitEndIf, ())
    VELIX_RECORD(EmitIf, (const std::string& a, int32_t b, const std::string& c, bool d), a, b, c, d)
    VELIX_RECORD(EmitCall, (const std::string& a, const TextList& b), a, b)
    VELIX_RECORD(EmitInvokeKernel, (const std::string& a, const TextList& b, const std::string& c, const TextList& d),
                 a, b, c, d)
    VELIX_RECORD(EmitExpression, (const std::string& a), a)
    VELIX_RECORD(EmitOpenMP_Parallel, (const TextList& a), a)
    VELIX_RECORD(EmitOpenMP_EndParallel, ())
    VELIX_RECORD(EmitOpenMP_Do, (const TextList& a, const OpenMPReductions& b, bool c, bool d), a, b, c, d)
    VELIX_RECORD(EmitOpenMP_EndDo, ())
    VELIX_RECORD(EmitOpenMP_Single, (const TextList& a, bool b), a, b)
    VELIX_RECORD(EmitOpenMP_EndSingle, ())
    VELIX_RECORD(EmitOpenMP_Critical, ())
    VELIX_RECORD(EmitOpenMP_EndCritical, ())
    VELIX_RECORD(EmitOpenFileWrite, (int32_t a, const std::string& b), a, b)
    VELIX_RECORD(EmitOpenFileRead, (int32_t a, const std::string& b), a, b)
    VELIX_RECORD(EmitCloseFile, (int32_t a), a)
    VELIX_RECORD(EmitOutputString, (int32_t a, const std::string& b), a, b)
    VELIX_RECORD(EmitOutputScalar, (int32_t a, const std::string& b, const std::string& c), a, b, c)
    VELIX_RECORD(EmitOutputArray,
                 (int32_t a, const std::string& b, const COperatorOutput* c, const BoundsList& d, const BoundsList& e),
                 a, b, c, d, e)
    VELIX_RECORD(EmitInputScalar, (int32_t a, const std::string& b, const std::string& c), a, b, c)
    VELIX_RECORD(EmitInputArray, (int32_t a, const std::string& b, const std::string& c, const BoundsList& d), a, b, c,
                 d)
    VELIX_RECORD(EmitMPI_Init, (const std::string& a, const std::string& b), a, b)
    VELIX_RECORD(EmitMPI_Finalize, (const std::string& a), a)
    VELIX_RECORD(EmitMPI_Ssend,
                 (TypeCode a, const std::string& b, const std::string& c, const std::string& d, int32_t e,
                  const std::string& f),
                 int32_t{a}, b, c, d, e, f)
    VELIX_RECORD(EmitMPI_Send,
                 (TypeCode a, const std::string& b, const std::string& c, const std::string& d, int32_t e,
                  const std::string& f),
                 int32_t{a}, b, c, d, e, f)
    VELIX_RECORD(EmitMPI_Recv,
                 (TypeCode a, const std::string& b, const std::string& c, const std::string& d, int32_t e,
                  const std::string& f, const std::string& g),
                 int32_t{a}, b, c, d, e, f, g)
    VELIX_RECORD(EmitMPI_Comm_rank, (const std::string& a, const std::string& b), a, b)
    VELIX_RECORD(EmitMPI_Comm_size, (const std::string& a, const std::string& b, int32_t c), a, b, c)
    VELIX_RECORD(EmitMPI_Isend,
                 (TypeCode a, const std::string& b, const std::string& c, const std::string& d, int32_t e,
                  const std::string& f, const std::string& g),
                 int32_t{a}, b, c, d, e, f, g)
    VELIX_RECORD(EmitMPI_Wait, (const std::string& a, const std::string& b, const std::string& c), a, b, c)
    VELIX_RECORD(EmitMPI_Comm_split,
                 (const std::string& a, const std::string& b, const std::string& c, const std::string& d), a, b, c, d)
    VELIX_RECORD(EmitMPI_Comm_free, (const std::string& a, const std::string& b), a, b)
    VELIX_RECORD(EmitMPI_Reduce,
                 (const std::string& a, const std::string& b, const std::string& c, TypeCode d, ReductionId e,
                  const std::string& f, const std::string& g, const std::string& h),
                 a, b, c, int32_t{d}, int32_t{e}, f, g, h)
    VELIX_RECORD(EmitMPI_Allreduce,
                 (const std::string& a, const std::string& b, const std::string& c, TypeCode d, ReductionId e,
                  const std::string& f, const std::string& g),
                 a, b, c, int32_t{d}, int32_t{e}, f, g)
    VELIX_RECORD(EmitMPI_Bcast,
                 (TypeCode a, const std::string& b, const std::string& c, const std::string& d, const std::string& e,
                  const std::string& f),
                 int32_t{a}, b, c, d, e, f)

#undef VELIX_RECORD

private:
    // Every call is also an output line, so a written file shows the log.
    void Record(const std::string& line) {
        log.push_back(line);
        // The this-> is required: lines_ belongs to a base that depends on a template parameter,
        // where a plain name is not looked up.
        this->lines_.push_back(line);
    }
};

// A generator of no language: the language operations answer fixed texts.
class RecordingGenerator : public Recording<CodeGenerator> {
public:
    bool IsCLanguage() const override { return false; }
    std::string SubscriptOpen() const override { return "("; }
    std::string SubscriptClose() const override { return ")"; }
    std::string SubscriptSeparator() const override { return ","; }
    // Ignores the operator, so a null pointer is accepted too. A format taken from here shows as
    // "" in a recorded call.
    std::string FormatText(const COperatorInput* op) override { return std::string(); }
    std::string ModText(const std::string& left, const std::string& right) const override { return std::string(); }
    std::string ConstantText(const TypedValue& value) const override { return std::string(); }
    std::string OperatorText(int32_t operatorCode) const override { return std::string(); }
    // Leaves line untouched, so a statement composed piece by piece through this call keeps only
    // its starting text. The two writers below likewise add nothing to log or lines_.
    void AppendToLine(LinePosition position, std::string& line, const std::string& text) override {}
    void WriteTypeName(TypeCode type) override {}
    void WriteText(const std::string& text) override {}
};
