#pragma once
// One command class per kind of output statement. A command keeps copies of
// its factory's arguments and, when the list is replayed, calls the emitter
// of its kind with them in the same order (or, for the OpenMP commands, acts
// on the generator's region state in the preparation pass).
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "codegen/CodeGenerator.h"

namespace command_detail {

// How a command keeps one argument: bounds by reference to the generator's
// shared copy, everything else by value.
template <typename Value>
struct StoredField {
    using Type = Value;
};
template <>
struct StoredField<IndexBounds> {
    using Type = SharedBounds;
};
template <>
struct StoredField<BoundsList> {
    using Type = SharedBoundsList;
};

// The fields of a command: the decayed parameter types of its emitter.
template <typename Emitter>
struct EmitterFields;

template <typename... Args>
struct EmitterFields<void (CodeGenerator::*)(Args...)> {
    using Type = std::tuple<typename StoredField<std::decay_t<Args>>::Type...>;
};

}  // namespace command_detail

// A command whose fields are exactly the arguments of `Emitter`, passed on in
// the same order in the emission pass.
template <auto Emitter>
class EmittingCommand : public Command {
public:
    using Fields = typename command_detail::EmitterFields<decltype(Emitter)>::Type;

    template <typename... Args>
    explicit EmittingCommand(Args&&... args) : fields_(std::forward<Args>(args)...) {}

    void Emit(CodeGenerator& generator) override {
        std::apply([&generator](const auto&... field) { (generator.*Emitter)(field...); }, fields_);
    }

    const Fields& GetFields() const { return fields_; }

private:
    Fields fields_;
};

#define VELIX_EMITTING_COMMAND(ClassName, Emitter)             \
    class ClassName final : public EmittingCommand<&Emitter> { \
    public:                                                    \
        using EmittingCommand<&Emitter>::EmittingCommand;      \
    }

// Statement commands.
VELIX_EMITTING_COMMAND(CommandComment, CodeGenerator::EmitComment);
VELIX_EMITTING_COMMAND(CommandSpecComment, CodeGenerator::EmitSpecComment);
VELIX_EMITTING_COMMAND(CommandInclude, CodeGenerator::EmitInclude);
VELIX_EMITTING_COMMAND(CommandDirectLines, CodeGenerator::EmitDirectLines);
VELIX_EMITTING_COMMAND(CommandStartMainPart, CodeGenerator::EmitStartMainPart);
VELIX_EMITTING_COMMAND(CommandEndMainPart, CodeGenerator::EmitEndMainPart);
VELIX_EMITTING_COMMAND(CommandStartPart, CodeGenerator::EmitStartPart);
VELIX_EMITTING_COMMAND(CommandEndPart, CodeGenerator::EmitEndPart);
VELIX_EMITTING_COMMAND(CommandStartFunction, CodeGenerator::EmitStartFunction);
VELIX_EMITTING_COMMAND(CommandEndFunction, CodeGenerator::EmitEndFunction);
VELIX_EMITTING_COMMAND(CommandStartKernel, CodeGenerator::EmitStartKernel);
VELIX_EMITTING_COMMAND(CommandEndKernel, CodeGenerator::EmitEndKernel);
// Formal arguments may share storage, and so may temporary arrays; the
// OpenMP region state takes all their names for one.
class CommandFormalVariable final : public EmittingCommand<&CodeGenerator::EmitFormalVariable> {
public:
    using EmittingCommand::EmittingCommand;
    void Prepare(CommandPosition self, CodeGenerator& generator) override {
        generator.NoteAliasedName(std::get<1>(GetFields()));
    }
};
class CommandFormalVariablePtr final : public EmittingCommand<&CodeGenerator::EmitFormalVariablePtr> {
public:
    using EmittingCommand::EmittingCommand;
    void Prepare(CommandPosition self, CodeGenerator& generator) override {
        generator.NoteAliasedName(std::get<1>(GetFields()));
    }
};
VELIX_EMITTING_COMMAND(CommandVariable, CodeGenerator::EmitVariable);
VELIX_EMITTING_COMMAND(CommandVariablePtr, CodeGenerator::EmitVariablePtr);
VELIX_EMITTING_COMMAND(CommandConstant, CodeGenerator::EmitConstant);
VELIX_EMITTING_COMMAND(CommandExternalPart, CodeGenerator::EmitExternalPart);
VELIX_EMITTING_COMMAND(CommandExternalFunction, CodeGenerator::EmitExternalFunction);
VELIX_EMITTING_COMMAND(CommandAllocate, CodeGenerator::EmitAllocate);
VELIX_EMITTING_COMMAND(CommandDeallocate, CodeGenerator::EmitDeallocate);
VELIX_EMITTING_COMMAND(CommandFor, CodeGenerator::EmitFor);
VELIX_EMITTING_COMMAND(CommandForEx, CodeGenerator::EmitForEx);
VELIX_EMITTING_COMMAND(CommandEndFor, CodeGenerator::EmitEndFor);
VELIX_EMITTING_COMMAND(CommandLabel, CodeGenerator::EmitLabel);
VELIX_EMITTING_COMMAND(CommandGoto, CodeGenerator::EmitGoto);
VELIX_EMITTING_COMMAND(CommandElse, CodeGenerator::EmitElse);
VELIX_EMITTING_COMMAND(CommandEndIf, CodeGenerator::EmitEndIf);
VELIX_EMITTING_COMMAND(CommandCall, CodeGenerator::EmitCall);
VELIX_EMITTING_COMMAND(CommandInvokeKernel, CodeGenerator::EmitInvokeKernel);
VELIX_EMITTING_COMMAND(CommandExpression, CodeGenerator::EmitExpression);
VELIX_EMITTING_COMMAND(CommandOpenFileWrite, CodeGenerator::EmitOpenFileWrite);
VELIX_EMITTING_COMMAND(CommandOpenFileRead, CodeGenerator::EmitOpenFileRead);
VELIX_EMITTING_COMMAND(CommandCloseFile, CodeGenerator::EmitCloseFile);
VELIX_EMITTING_COMMAND(CommandOutputString, CodeGenerator::EmitOutputString);
VELIX_EMITTING_COMMAND(CommandOutputScalar, CodeGenerator::EmitOutputScalar);
// Keeps a reference to the OUTPUT operator of the object model, which lives
// longer than the generator; its attributes are read at emission.
VELIX_EMITTING_COMMAND(CommandOutputArray, CodeGenerator::EmitOutputArray);
VELIX_EMITTING_COMMAND(CommandInputScalar, CodeGenerator::EmitInputScalar);
VELIX_EMITTING_COMMAND(CommandInputArray, CodeGenerator::EmitInputArray);

// A conditional block: relation kRelationNone makes the left text the whole condition.
class CommandIfThen final : public EmittingCommand<&CodeGenerator::EmitIfThen> {
public:
    CommandIfThen(const std::string& left, int32_t relation, const std::string& right, bool negate)
        : EmittingCommand(left, relation, right, negate) {}
    CommandIfThen(const std::string& condition, bool negate)
        : EmittingCommand(condition, int32_t{kRelationNone}, std::string(), negate) {}
};

// A one-statement condition; it is never negated.
class CommandIf final : public Command {
public:
    CommandIf(const std::string& left, int32_t relation, const std::string& right)
        : left_(left), relation_(relation), right_(right) {}
    explicit CommandIf(const std::string& condition) : CommandIf(condition, kRelationNone, std::string()) {}
    void Emit(CodeGenerator& generator) override { generator.EmitIf(left_, relation_, right_, false); }
    const std::string& GetLeft() const { return left_; }
    const std::string& GetRight() const { return right_; }

private:
    std::string left_;
    int32_t relation_;
    std::string right_;
};

// Temporary arrays: they fill and free the generator's storage slots in the
// emission pass and write no text.
class CommandAllocateTempArray final : public EmittingCommand<&CodeGenerator::ExpandAllocateTempArray> {
public:
    using EmittingCommand::EmittingCommand;
    void Prepare(CommandPosition self, CodeGenerator& generator) override {
        generator.NoteAliasedName(std::get<1>(GetFields()));
    }
};
VELIX_EMITTING_COMMAND(CommandDeallocateTempArray, CodeGenerator::ExpandDeallocateTempArray);

// MPI commands: in the preparation pass each makes sure that no other
// thread of the process is in MPI at the same time.
#define VELIX_MPI_COMMAND(ClassName, Emitter)                                                                 \
    class ClassName final : public EmittingCommand<&Emitter> {                                                \
    public:                                                                                                   \
        using EmittingCommand<&Emitter>::EmittingCommand;                                                     \
        void Prepare(CommandPosition self, CodeGenerator& generator) override { generator.PrepareMPICall(); } \
    }

VELIX_EMITTING_COMMAND(CommandMPI_Init, CodeGenerator::EmitMPI_Init);
VELIX_EMITTING_COMMAND(CommandMPI_Finalize, CodeGenerator::EmitMPI_Finalize);
VELIX_MPI_COMMAND(CommandMPI_Ssend, CodeGenerator::EmitMPI_Ssend);
VELIX_MPI_COMMAND(CommandMPI_Send, CodeGenerator::EmitMPI_Send);
VELIX_MPI_COMMAND(CommandMPI_Recv, CodeGenerator::EmitMPI_Recv);
VELIX_MPI_COMMAND(CommandMPI_Comm_rank, CodeGenerator::EmitMPI_Comm_rank);
VELIX_MPI_COMMAND(CommandMPI_Comm_size, CodeGenerator::EmitMPI_Comm_size);
VELIX_MPI_COMMAND(CommandMPI_Isend, CodeGenerator::EmitMPI_Isend);
VELIX_MPI_COMMAND(CommandMPI_Wait, CodeGenerator::EmitMPI_Wait);
VELIX_MPI_COMMAND(CommandMPI_Comm_split, CodeGenerator::EmitMPI_Comm_split);
VELIX_MPI_COMMAND(CommandMPI_Comm_free, CodeGenerator::EmitMPI_Comm_free);
VELIX_MPI_COMMAND(CommandMPI_Reduce, CodeGenerator::EmitMPI_Reduce);
VELIX_MPI_COMMAND(CommandMPI_Allreduce, CodeGenerator::EmitMPI_Allreduce);
VELIX_MPI_COMMAND(CommandMPI_Bcast, CodeGenerator::EmitMPI_Bcast);

// OpenMP region commands. Their private names and barrier requests change in
// the preparation pass, before their own emission.

class CommandOpenMP_Parallel final : public Command {
public:
    void AddPrivate(const std::string& name) { privateNames_.Add(name); }
    const TextList& GetPrivateNames() const { return privateNames_.Names(); }
    void Prepare(CommandPosition self, CodeGenerator& generator) override { generator.EnterParallelRegion(this, self); }
    void Emit(CodeGenerator& generator) override { generator.EmitOpenMP_Parallel(privateNames_.Names()); }

private:
    UniqueTextList privateNames_;
};

// A work-sharing command: a loop or a single region.
class CommandOpenMP_WaitAble : public Command {
public:
    void AddPrivate(const std::string& name) { privateNames_.Add(name); }
    // A barrier is wanted at the end: the directive gets no nowait clause.
    void SetWait() { wait_ = true; }
    bool GetWait() const { return wait_; }
    // Whether every thread waits at its end, asked for or not.
    virtual bool EndsWithBarrier() const { return wait_; }
    const TextList& GetPrivateNames() const { return privateNames_.Names(); }
    void Prepare(CommandPosition self, CodeGenerator& generator) override { generator.BeginWorkShare(this, self); }

protected:
    bool wait_ = false;
    UniqueTextList privateNames_;
};

class CommandOpenMP_Do final : public CommandOpenMP_WaitAble {
public:
    CommandOpenMP_Do(const TextList& privateNames, const OpenMPReductions& reductions, bool staticSchedule);
    void Emit(CodeGenerator& generator) override;
    // The reductions' results are complete only after the loop's barrier,
    // which both languages keep for such a loop.
    bool EndsWithBarrier() const override { return wait_ || !reductions_.empty(); }

private:
    OpenMPReductions reductions_;
    bool staticSchedule_;
};

class CommandOpenMP_Single final : public CommandOpenMP_WaitAble {
public:
    void Emit(CodeGenerator& generator) override { generator.EmitOpenMP_Single(privateNames_.Names(), wait_); }
};

class CommandOpenMP_EndParallel final : public EmittingCommand<&CodeGenerator::EmitOpenMP_EndParallel> {
public:
    void Prepare(CommandPosition self, CodeGenerator& generator) override { generator.LeaveParallelRegion(); }
};

VELIX_EMITTING_COMMAND(CommandOpenMP_EndDo, CodeGenerator::EmitOpenMP_EndDo);
VELIX_EMITTING_COMMAND(CommandOpenMP_EndSingle, CodeGenerator::EmitOpenMP_EndSingle);
VELIX_EMITTING_COMMAND(CommandOpenMP_Critical, CodeGenerator::EmitOpenMP_Critical);
VELIX_EMITTING_COMMAND(CommandOpenMP_EndCritical, CodeGenerator::EmitOpenMP_EndCritical);

#undef VELIX_EMITTING_COMMAND

// OpenMP state commands: they write nothing; in the preparation pass each
// calls one state operation of the generator, which inserts the region
// commands it causes immediately before the state command.
template <void (CodeGenerator::*Operation)(CommandPosition)>
class PositionedStateCommand : public Command {
public:
    void Prepare(CommandPosition self, CodeGenerator& generator) override { (generator.*Operation)(self); }
};

class CommandOpenMP_EnsureParallel final : public PositionedStateCommand<&CodeGenerator::EnsureParallel> {};
class CommandOpenMP_EnsureNotParallelOrSingle final
    : public PositionedStateCommand<&CodeGenerator::EnsureNotParallelOrSingle> {};
class CommandOpenMP_EnsureNotParallel final : public PositionedStateCommand<&CodeGenerator::EnsureNotParallel> {};
class CommandOpenMP_EnsureNotSingle final : public PositionedStateCommand<&CodeGenerator::EnsureNotSingle> {};
class CommandOpenMP_PopState final : public PositionedStateCommand<&CodeGenerator::PopState> {};

class CommandOpenMP_PushState final : public Command {
public:
    void Prepare(CommandPosition self, CodeGenerator& generator) override { generator.PushState(); }
};

class CommandOpenMP_SetWait final : public Command {
public:
    void Prepare(CommandPosition self, CodeGenerator& generator) override { generator.SetWaitOnCurrent(); }
};

// A barrier request that holds only when the code up to the next change of
// region touches what work since the last barrier touched; for a place
// followed by a single region that waits in any case.
class CommandOpenMP_SetWaitIfTouched final : public PositionedStateCommand<&CodeGenerator::SetWaitIfTouched> {};

// A state command that hands one name to a state operation.
template <void (CodeGenerator::*Operation)(const std::string&)>
class NamedStateCommand : public Command {
public:
    explicit NamedStateCommand(const std::string& name) : name_(name) {}
    void Prepare(CommandPosition self, CodeGenerator& generator) override { (generator.*Operation)(name_); }

private:
    std::string name_;
};

// A private variable of the current parallel region.
class CommandOpenMP_AddPrivateVar final : public NamedStateCommand<&CodeGenerator::AddPrivateToParallel> {
public:
    using NamedStateCommand::NamedStateCommand;
};

// A private variable of the current work-sharing command.
class CommandOpenMP_AddLocalPrivateVar final : public NamedStateCommand<&CodeGenerator::AddPrivateToWaitAble> {
public:
    using NamedStateCommand::NamedStateCommand;
};

template <typename CommandType, typename... Args>
CommandType* CodeGenerator::InsertCommand(CommandPosition position, Args&&... args) {
    auto command = std::make_unique<CommandType>(Share(std::forward<Args>(args))...);
    CommandType* inserted = command.get();
    commands_.insert(position, std::move(command));
    return inserted;
}
