#include "codegen/CodeGenerator.h"

#include <cassert>

#include "basic/CompilerContext.h"
#include "basic/FileWriter.h"
#include "codegen/Commands.h"
#include "model/Formula.h"
#include "model/FormulaText.h"
#include "model/IndexObject.h"

CodeGenerator::CodeGenerator() : includePoint_(lines_.end()), declarationPoint_(lines_.end()) {
    // Until somebody pushes another position, every new command is appended.
    insertPoints_.push(commands_.end());
}

CodeGenerator::~CodeGenerator() = default;

// ---- Insertion points ----

CommandPosition CodeGenerator::GetInsertPoint() { return insertPoints_.top(); }

CommandPosition CodeGenerator::MarkInsertPoint() { return commands_.insert(insertPoints_.top(), nullptr); }

void CodeGenerator::PushInsertPoint(CommandPosition position) { insertPoints_.push(position); }

void CodeGenerator::PopInsertPoint() {
    assert(insertPoints_.size() > 1 && "the end of the list stays the bottom insertion point");
    insertPoints_.pop();
}

// ---- Factories ----

void CodeGenerator::AddStartMainPart(const std::string& name) { AppendCommand<CommandStartMainPart>(name); }

void CodeGenerator::AddStartPart(const std::string& name, int32_t linkage) {
    AppendCommand<CommandStartPart>(name, linkage);
}

void CodeGenerator::AddStartFunction(const std::string& name, TypeCode resultType, int32_t linkage) {
    AppendCommand<CommandStartFunction>(name, resultType, linkage);
}

void CodeGenerator::AddMPI_Init(const std::string& errorVar, const std::string& providedVar) {
    AppendCommand<CommandMPI_Init>(errorVar, providedVar);
}

void CodeGenerator::AddMPI_Finalize(const std::string& errorVar) { AppendCommand<CommandMPI_Finalize>(errorVar); }

void CodeGenerator::AddMPI_Ssend(TypeCode type, const std::string& buffer, const std::string& count,
                                 const std::string& destination, int32_t tag, const std::string& errorVar) {
    AppendCommand<CommandMPI_Ssend>(type, buffer, count, destination, tag, errorVar);
}

void CodeGenerator::AddMPI_Send(TypeCode type, const std::string& buffer, const std::string& count,
                                const std::string& destination, int32_t tag, const std::string& errorVar) {
    AppendCommand<CommandMPI_Send>(type, buffer, count, destination, tag, errorVar);
}

void CodeGenerator::AddMPI_Recv(TypeCode type, const std::string& buffer, const std::string& count,
                                const std::string& source, int32_t tag, const std::string& statusVar,
                                const std::string& errorVar) {
    AppendCommand<CommandMPI_Recv>(type, buffer, count, source, tag, statusVar, errorVar);
}

void CodeGenerator::AddMPI_Comm_rank(const std::string& rankVar, const std::string& errorVar) {
    AppendCommand<CommandMPI_Comm_rank>(rankVar, errorVar);
}

void CodeGenerator::AddMPI_Comm_size(const std::string& sizeVar, const std::string& errorVar, int32_t expectedSize) {
    AppendCommand<CommandMPI_Comm_size>(sizeVar, errorVar, expectedSize);
}

void CodeGenerator::AddMPI_Isend(TypeCode type, const std::string& buffer, const std::string& count,
                                 const std::string& destination, int32_t tag, const std::string& requestVar,
                                 const std::string& errorVar) {
    AppendCommand<CommandMPI_Isend>(type, buffer, count, destination, tag, requestVar, errorVar);
}

void CodeGenerator::AddMPI_Wait(const std::string& requestVar, const std::string& statusVar,
                                const std::string& errorVar) {
    AppendCommand<CommandMPI_Wait>(requestVar, statusVar, errorVar);
}

void CodeGenerator::AddMPI_Comm_split(const std::string& colour, const std::string& key, const std::string& newCommVar,
                                      const std::string& errorVar) {
    AppendCommand<CommandMPI_Comm_split>(colour, key, newCommVar, errorVar);
}

void CodeGenerator::AddMPI_Comm_free(const std::string& commVar, const std::string& errorVar) {
    AppendCommand<CommandMPI_Comm_free>(commVar, errorVar);
}

void CodeGenerator::AddMPI_Reduce(const std::string& sendBuffer, const std::string& receiveBuffer,
                                  const std::string& count, TypeCode type, ReductionId reductionKind,
                                  const std::string& root, const std::string& communicator,
                                  const std::string& errorVar) {
    AppendCommand<CommandMPI_Reduce>(sendBuffer, receiveBuffer, count, type, reductionKind, root, communicator,
                                     errorVar);
}

void CodeGenerator::AddMPI_Allreduce(const std::string& sendBuffer, const std::string& receiveBuffer,
                                     const std::string& count, TypeCode type, ReductionId reductionKind,
                                     const std::string& communicator, const std::string& errorVar) {
    AppendCommand<CommandMPI_Allreduce>(sendBuffer, receiveBuffer, count, type, reductionKind, communicator, errorVar);
}

void CodeGenerator::AddMPI_Bcast(TypeCode type, const std::string& buffer, const std::string& count,
                                 const std::string& root, const std::string& communicator,
                                 const std::string& errorVar) {
    AppendCommand<CommandMPI_Bcast>(type, buffer, count, root, communicator, errorVar);
}

void CodeGenerator::AddAllocateTempArray(TypeCode type, const std::string& name, const BoundsList& bounds) {
    AppendCommand<CommandAllocateTempArray>(type, name, bounds);
}

void CodeGenerator::AddComment(std::string text) { AppendCommand<CommandComment>(std::move(text)); }

void CodeGenerator::AddCommentCStr(const char* text) { AddComment(text ? text : ""); }

void CodeGenerator::AddSpecComment(const std::string& text) { AppendCommand<CommandSpecComment>(text); }

void CodeGenerator::AddInclude(const std::string& file) { AppendCommand<CommandInclude>(file); }

std::string CodeGenerator::IntegerPowerFunction() { return kIntegerPowerFunction; }

void CodeGenerator::AddEndMainPart() { AppendCommand<CommandEndMainPart>(); }

void CodeGenerator::AddEndPart() { AppendCommand<CommandEndPart>(); }

void CodeGenerator::AddEndFunction(const std::string& resultName) { AppendCommand<CommandEndFunction>(resultName); }

void CodeGenerator::AddStartKernel(const std::string& name) { AppendCommand<CommandStartKernel>(name); }

void CodeGenerator::AddEndKernel() { AppendCommand<CommandEndKernel>(); }

void CodeGenerator::AddFormalVariable(TypeCode type, const std::string& name, const BoundsList& bounds,
                                      int32_t parameterKind) {
    AppendCommand<CommandFormalVariable>(type, name, bounds, parameterKind);
}

void CodeGenerator::AddFormalVariablePtr(TypeCode type, const std::string& name, const BoundsList& bounds) {
    AppendCommand<CommandFormalVariablePtr>(type, name, bounds);
}

void CodeGenerator::AddVariable(TypeCode type, const std::string& name, StorageKind kind,
                                const std::string& initialValue, bool inPlace, const BoundsList& bounds) {
    AppendCommand<CommandVariable>(type, name, kind, initialValue, inPlace, bounds);
}

void CodeGenerator::AddVariablePtr(TypeCode type, const std::string& name, StorageKind kind,
                                   const std::string& initialValue, bool inPlace, const BoundsList& bounds) {
    AppendCommand<CommandVariablePtr>(type, name, kind, initialValue, inPlace, bounds);
}

void CodeGenerator::AddConstant(const std::string& name, const std::string& value, TypeCode type) {
    InsertCommand<CommandConstant>(GetInsertPoint(), name, value, type);
}

void CodeGenerator::AddExternalPart(const std::string& name, const std::vector<ArrayDescriptor>& parameters,
                                    int32_t linkage) {
    InsertCommand<CommandExternalPart>(GetInsertPoint(), name, parameters, linkage);
}

void CodeGenerator::AddExternalFunction(const std::string& name, const std::vector<ArrayDescriptor>& parameters,
                                        TypeCode resultType, int32_t linkage) {
    InsertCommand<CommandExternalFunction>(GetInsertPoint(), name, parameters, resultType, linkage);
}

void CodeGenerator::AddAllocate(TypeCode type, const std::string& name, bool host, const BoundsList& bounds) {
    AppendCommand<CommandAllocate>(type, name, host, bounds);
}

void CodeGenerator::AddDeallocate(const std::string& name, bool host) { AppendCommand<CommandDeallocate>(name, host); }

void CodeGenerator::AddFor(const std::string& loopVariable, const IndexBounds& bounds, const std::string& step) {
    AppendCommand<CommandFor>(loopVariable, bounds, step);
}

void CodeGenerator::AddForEx(const std::string& loopVariable, const std::string& first, const std::string& limit,
                             int32_t relation, const std::string& increment) {
    AppendCommand<CommandForEx>(loopVariable, first, limit, relation, increment);
}

void CodeGenerator::AddEndFor() { AppendCommand<CommandEndFor>(); }

void CodeGenerator::AddLabel(int32_t label) { AppendCommand<CommandLabel>(label); }

void CodeGenerator::AddGoto(int32_t label) { AppendCommand<CommandGoto>(label); }

void CodeGenerator::AddIfThenCompare(const std::string& left, int32_t relation, const std::string& right, bool negate) {
    AppendCommand<CommandIfThen>(left, relation, right, negate);
}

void CodeGenerator::AddIfThen(const std::string& condition, bool negate) {
    AppendCommand<CommandIfThen>(condition, negate);
}

void CodeGenerator::AddElse() { AppendCommand<CommandElse>(); }

void CodeGenerator::AddEndIf() { AppendCommand<CommandEndIf>(); }

void CodeGenerator::AddIfCompare(const std::string& left, int32_t relation, const std::string& right) {
    AppendCommand<CommandIf>(left, relation, right);
}

void CodeGenerator::AddIf(const std::string& condition) { AppendCommand<CommandIf>(condition); }

void CodeGenerator::AddCall(std::string name, TextList arguments) {
    AppendCommand<CommandCall>(std::move(name), std::move(arguments));
}

void CodeGenerator::AddInvokeKernel(const std::string& kernelName, const TextList& gridDimensions,
                                    const std::string& threadBlock, const TextList& arguments) {
    AppendCommand<CommandInvokeKernel>(kernelName, gridDimensions, threadBlock, arguments);
}

void CodeGenerator::AddExpression(std::string statement) { AppendCommand<CommandExpression>(std::move(statement)); }

void CodeGenerator::AddAssignment(const std::string& left, const std::string& right) {
    // One text, built once and moved into the command.
    std::string statement;
    statement.reserve(left.size() + right.size() + 3);
    statement += left;
    statement += " = ";
    statement += right;
    AppendCommand<CommandExpression>(std::move(statement));
}

void CodeGenerator::AddOpenFileWrite(int32_t unit, const std::string& fileName) {
    AppendCommand<CommandOpenFileWrite>(unit, fileName);
}

void CodeGenerator::AddOpenFileRead(int32_t unit, const std::string& fileName) {
    AppendCommand<CommandOpenFileRead>(unit, fileName);
}

void CodeGenerator::AddCloseFile(int32_t unit) { AppendCommand<CommandCloseFile>(unit); }

void CodeGenerator::AddOutputString(int32_t unit, const std::string& text) {
    AppendCommand<CommandOutputString>(unit, text);
}

void CodeGenerator::AddOutputScalar(int32_t unit, const std::string& name, const std::string& format) {
    AppendCommand<CommandOutputScalar>(unit, name, format);
}

void CodeGenerator::AddOutputArray(int32_t unit, const std::string& name, const COperatorOutput* op,
                                   const BoundsList& domainOrder, const BoundsList& outputOrder) {
    AppendCommand<CommandOutputArray>(unit, name, op, domainOrder, outputOrder);
}

void CodeGenerator::AddInputScalar(int32_t unit, const std::string& name, const std::string& format) {
    AppendCommand<CommandInputScalar>(unit, name, format);
}

void CodeGenerator::AddInputArray(int32_t unit, const std::string& name, const std::string& format,
                                  const BoundsList& loopBounds) {
    AppendCommand<CommandInputArray>(unit, name, format, loopBounds);
}

void CodeGenerator::AddDeallocateTempArray(const std::string& name) { AppendCommand<CommandDeallocateTempArray>(name); }

CommandOpenMP_Parallel* CodeGenerator::AddOpenMP_Parallel() { return AppendCommand<CommandOpenMP_Parallel>(); }

void CodeGenerator::AddOpenMP_EndParallel() { AppendCommand<CommandOpenMP_EndParallel>(); }

CommandOpenMP_Do* CodeGenerator::AddOpenMP_Do(const TextList& privateNames, const OpenMPReductions& reductions,
                                              bool staticSchedule) {
    return AppendCommand<CommandOpenMP_Do>(privateNames, reductions, staticSchedule);
}

CommandOpenMP_Do* CodeGenerator::AddOpenMP_Do(const TextList& privateNames, const std::string& reductionVar,
                                              ReductionId reductionKind) {
    OpenMPReductions reductions;
    if (!reductionVar.empty())
        reductions.push_back({reductionVar, reductionKind});
    return AddOpenMP_Do(privateNames, reductions);
}

void CodeGenerator::AddOpenMP_EndDo() { AppendCommand<CommandOpenMP_EndDo>(); }

CommandOpenMP_Single* CodeGenerator::AddOpenMP_Single() { return AppendCommand<CommandOpenMP_Single>(); }

void CodeGenerator::AddOpenMP_EndSingle() { AppendCommand<CommandOpenMP_EndSingle>(); }

void CodeGenerator::AddOpenMP_Critical() { AppendCommand<CommandOpenMP_Critical>(); }

void CodeGenerator::AddOpenMP_EndCritical() { AppendCommand<CommandOpenMP_EndCritical>(); }

void CodeGenerator::AddOpenMP_EnsureParallel() { AppendCommand<CommandOpenMP_EnsureParallel>(); }

void CodeGenerator::AddOpenMP_EnsureNotParallelOrSingle() { AppendCommand<CommandOpenMP_EnsureNotParallelOrSingle>(); }

void CodeGenerator::AddOpenMP_EnsureNotParallel() { AppendCommand<CommandOpenMP_EnsureNotParallel>(); }

void CodeGenerator::AddOpenMP_EnsureNotSingle() { AppendCommand<CommandOpenMP_EnsureNotSingle>(); }

void CodeGenerator::AddOpenMP_PushState() { AppendCommand<CommandOpenMP_PushState>(); }

void CodeGenerator::AddOpenMP_PopState() { AppendCommand<CommandOpenMP_PopState>(); }

void CodeGenerator::AddOpenMP_AddPrivateVar(const std::string& name) {
    AppendCommand<CommandOpenMP_AddPrivateVar>(name);
}

void CodeGenerator::AddOpenMP_AddLocalPrivateVar(const std::string& name) {
    AppendCommand<CommandOpenMP_AddLocalPrivateVar>(name);
}

void CodeGenerator::AddOpenMP_SetWait() { AppendCommand<CommandOpenMP_SetWait>(); }

void CodeGenerator::AddOpenMP_SetWaitIfTouched() { AppendCommand<CommandOpenMP_SetWaitIfTouched>(); }

// ---- Low-level text output ----

void CodeGenerator::WriteInt(int32_t number) { WriteText(std::to_string(number)); }

// ---- Low-level text output ----

void CodeGenerator::AppendLine(std::string_view line) {
    // An entry stops taking lines once it has grown to this size and is full;
    // below it, it grows as strings do.
    constexpr size_t kPackSize = size_t{1} << 16;
    if (packOpen_ && !lines_.empty() && packTail_ == std::prev(lines_.end())) {
        std::string& tail = *packTail_;
        if (tail.capacity() < kPackSize || tail.size() + 1 + line.size() <= tail.capacity()) {
            tail += '\n';
            tail += line;
            return;
        }
    }
    // A full entry is finished: its text waits in the spool.
    constexpr size_t kSpoolSize = kPackSize / 2;
    if (packOpen_ && packTail_->size() >= kSpoolSize)
        spool_.Take(*packTail_);
    packTail_ = lines_.insert(lines_.end(), LineEntry(std::string(line)));
    packOpen_ = true;
}

void CodeGenerator::InsertLine(LinePosition position, std::string_view line) {
    if (position == lines_.end()) {
        AppendLine(line);
        return;
    }
    // Lines inserted one after another before the same position share an
    // entry too (a unit's declarations are many): nobody keeps a position
    // of an inserted line, so none can fall between two of them.
    constexpr size_t kPackSize = size_t{1} << 16;
    if (insertPackOpen_ && std::next(insertPack_) == position) {
        LineEntry& pack = *insertPack_;
        if (pack.size() + 1 + line.size() <= kPackSize) {
            pack += '\n';
            pack += line;
            return;
        }
        spool_.Take(pack);
    }
    insertPack_ = lines_.insert(position, LineEntry(std::string(line)));
    insertPackOpen_ = true;
}

TextList CodeGenerator::GetLines() const {
    TextList lines;
    for (const LineEntry& stored : lines_) {
        std::string spooled;
        if (spool_.Holds(stored)) {
            const bool read = spool_.AppendText(stored, spooled);
            assert(read && "the spool gives back what it took");
            (void)read;
        }
        const std::string& entry = spool_.Holds(stored) ? spooled : static_cast<const std::string&>(stored);
        size_t start = 0;
        for (size_t end = entry.find('\n'); end != std::string::npos; end = entry.find('\n', start)) {
            lines.push_back(entry.substr(start, end - start));
            start = end + 1;
        }
        lines.push_back(entry.substr(start));
    }
    return lines;
}

// ---- Writing ----

std::string CodeGenerator::MakeOutputFileName(const std::string& sourceName, const std::string& outputDir) const {
    // Backslashes and a drive colon still end a folder part, so that names
    // written in the environment's old form keep their base name.
    const size_t dot = sourceName.rfind('.');
    const size_t separator = sourceName.find_last_of("\\/:");
    const bool dotInFileName = dot != std::string::npos && (separator == std::string::npos || separator < dot);
    std::string name = (dotInFileName ? sourceName.substr(0, dot) : sourceName) + "." + extension_;
    if (outputDir.empty())
        return name;
    if (separator != std::string::npos)
        name.erase(0, separator + 1);
    const char last = outputDir.back();
    return outputDir + (last == '/' || last == '\\' ? "" : "/") + name;
}

void CodeGenerator::PrepareAndEmitCommands(bool last) {
    EmitCommandRange(commands_.begin(), commands_.end());
    if (last)
        CloseSingleNow();
}

void CodeGenerator::EmitCommandRange(CommandPosition first, CommandPosition last) {
    // Preparation: commands that a step inserts go before the preparing
    // command and are not visited; `last` is a mark or the end, which stays.
    const bool fromBegin = first == commands_.begin();
    const CommandPosition before = fromBegin ? commands_.end() : std::prev(first);
    for (CommandPosition entry = first; entry != last; ++entry) {
        if (!*entry)
            continue;
        // Only a pending close asks what the command is.
        if (singleClosePending_ && !LeavesSingleOpen(**entry))
            CloseSingleNow();
        (*entry)->Prepare(entry, *this);
    }
    first = fromBegin ? commands_.begin() : std::next(before);
    // Emission: each command is deleted right after it has written its text.
    for (CommandPosition entry = first; entry != last; ++entry) {
        if (!*entry) {
            if (!keptMarks_.Empty())
                PlaceWentOut(entry);
            continue;
        }
        (*entry)->Emit(*this);
        entry->reset();
        if (headCommand_ && entry == *headCommand_) {
            // Helper definitions go between this entry and the next.
            packOpen_ = false;
            headLine_ = std::prev(lines_.end());
            headWritten_ = true;
            headCommand_.reset();
        }
    }
    commands_.erase(first, last);
}

// ---- Places kept past emission ----

CodeGenerator::KeptPlace CodeGenerator::KeepPlace(CommandPosition mark) {
    assert(!*mark && "a kept place is a mark");
    if (const KeptPlace* found = keptMarks_.Find(&*mark)) {
        ++LiveKept(*found).uses;
        return *found;
    }
    // A released place's number serves again: the numbers stay few, and
    // a place is reached by its number alone.
    KeptPlace place;
    if (!freePlaces_.empty()) {
        place = freePlaces_.back();
        freePlaces_.pop_back();
    } else {
        place = static_cast<KeptPlace>(keptPlaces_.size());
        keptPlaces_.emplace_back();
    }
    keptMarks_.Insert(&*mark, place);
    Kept& kept = keptPlaces_[static_cast<size_t>(place)];
    kept = Kept();
    kept.mark = mark;
    return place;
}

CodeGenerator::Kept& CodeGenerator::LiveKept(KeptPlace place) {
    assert(place >= 0 && static_cast<size_t>(place) < keptPlaces_.size() &&
           keptPlaces_[static_cast<size_t>(place)].uses > 0 && "a place is used only while it is kept");
    return keptPlaces_[static_cast<size_t>(place)];
}

void CodeGenerator::ReleasePlace(KeptPlace place) {
    Kept& kept = LiveKept(place);
    if (--kept.uses > 0)
        return;
    if (!kept.wentOut) {
        keptMarks_.Erase(&*kept.mark);
    } else {
        // The empty entry that held the place goes; no pack goes on in it.
        if (packTail_ == kept.line)
            packOpen_ = false;
        if (insertPack_ == kept.line)
            insertPackOpen_ = false;
        lines_.erase(kept.line);
    }
    freePlaces_.push_back(place);
}

void CodeGenerator::PlaceWentOut(CommandPosition mark) {
    const KeptPlace* found = keptMarks_.Find(&*mark);
    if (!found)
        return;
    Kept& kept = LiveKept(*found);
    keptMarks_.Erase(&*mark);
    // An empty entry of its own, which text written there later goes before.
    // The entry before it is finished: its text waits in the spool.
    if (packOpen_ && packTail_ == std::prev(lines_.end()) && !packTail_->empty())
        spool_.Take(*packTail_);
    packOpen_ = false;
    lines_.push_back(std::string());
    kept.line = std::prev(lines_.end());
    kept.depth = TextDepth();
    kept.wentOut = true;
}

void CodeGenerator::AddAtPlace(KeptPlace place, const std::function<void()>& add) {
    // Copied: what `add` keeps may move the places.
    const Kept kept = LiveKept(place);
    if (!kept.wentOut) {
        PushInsertPoint(kept.mark);
        add();
        PopInsertPoint();
        return;
    }
    const CommandPosition first = MarkInsertPoint();
    const CommandPosition last = MarkInsertPoint();
    PushInsertPoint(last);
    add();
    PopInsertPoint();
    WriteAside(first, last, kept.line, kept.depth);
    commands_.erase(last);
}

bool CodeGenerator::WriteAside(CommandPosition first, CommandPosition last, LinePosition before, int32_t depth) {
    assert(!lines_.empty() && "text goes aside only after the file's head");
    const bool packOpen = packOpen_;
    const LinePosition packTail = packTail_;
    UnitText unit;
    unit.depth = depth;
    SwapUnitText(unit);
    packOpen_ = false;
    const LinePosition tail = std::prev(lines_.end());
    EmitCommandRange(first, last);
    SwapUnitText(unit);
    assert(unit.declared.IsEmpty() && unit.head == kNoUnit && unit.line.empty() &&
           "text written aside leaves no unit open and nothing to declare");
    const bool wrote = std::next(tail) != lines_.end();
    // Nothing changes the entries written aside any more.
    for (LinePosition entry = std::next(tail); entry != lines_.end(); ++entry)
        if (!entry->empty() && !spool_.Holds(*entry))
            spool_.Take(*entry);
    if (wrote)
        lines_.splice(before, lines_, std::next(tail), lines_.end());
    packOpen_ = packOpen;
    packTail_ = packTail;
    insertPackOpen_ = false;
    return wrote;
}

void CodeGenerator::SwapUnitText(UnitText& unit) {
    std::swap(declaredNames_, unit.declared);
    std::swap(unitHeadState_, unit.head);
    std::swap(declarationPoint_, unit.declarationPoint);
    std::swap(tempArrays_, unit.tempArrays);
}

void CodeGenerator::ReplayCommands() {
    FinishUnitSoFar();
    PrepareAndEmitCommands(true);
    EmitFileEnd();
}

void CodeGenerator::EmitFinishedCommands() {
    if (insertPoints_.size() != 1)
        return;
    PrepareAndEmitCommands(false);
    assert(!currentParallel_ && !inSingle_ && !singleClosePending_ &&
           "commands are emitted early only outside OpenMP regions");
    CommandsDropped();
}

void CodeGenerator::WriteAtHead(const TextList& lines) {
    assert(headWritten_ && "the head command has written its text");
    const LinePosition at = std::next(headLine_);
    for (const std::string& line : lines)
        lines_.insert(at, line);
}

bool CodeGenerator::WriteFile(const std::string& sourceName, const std::string& outputDir, CompilerContext& context) {
    const std::string outputName = MakeOutputFileName(sourceName, outputDir);
    ReplayCommands();
    insertPackOpen_ = false;
    // The file is written under a temporary name and renamed into place, so a
    // failure leaves no partial output file. The lines go out in pieces of
    // about 128 KB, each line dropped once it is in its piece: the text of a
    // large program is never held twice, and a piece is still in the
    // processor's cache when it is written (a megabyte was not).
    constexpr size_t kPieceSize = size_t{1} << 17;
    std::string piece;
    const auto nextPiece = [this, &piece](const std::string*& next) {
        piece.clear();
        while (!lines_.empty() && piece.size() < kPieceSize) {
            const LineEntry& entry = lines_.front();
            if (!spool_.Holds(entry))
                piece += entry;
            else if (!spool_.AppendText(entry, piece))
                return false;
            piece += '\n';
            lines_.pop_front();
        }
        next = piece.empty() ? nullptr : &piece;
        return true;
    };
    std::string reason;
    if (!WriteOutputFile(outputName, nextPiece, &reason)) {
        context.WriteFailed(outputName, reason);
        return false;
    }
    return true;
}

// ---- Helpers for every variant ----

std::string CodeGenerator::ReductionOpName(ReductionId reductionKind) {
    switch (reductionKind) {
    case kReductionSum: return "MPI_SUM";
    case kReductionMult: return "MPI_PROD";
    case kReductionMin: return "MPI_MIN";
    case kReductionMax: return "MPI_MAX";
    }
    assert(false && "every reduction has its MPI operation");
    return "MPI_NONE";
}

int32_t CodeGenerator::NewLabel() { return ++labelCounter_; }

void CodeGenerator::ExpandAllocateTempArray(TypeCode type, const std::string& name, const BoundsList& bounds) {
    TempArraySlot::Array array{type, name, bounds};
    for (TempArraySlot& slot : tempArrays_) {
        if (slot.inUse)
            continue;
        slot.arrays.push_back(std::move(array));
        slot.inUse = true;
        return;
    }
    tempArrays_.push_back(TempArraySlot{true, {std::move(array)}});
}

void CodeGenerator::ExpandDeallocateTempArray(const std::string& name) {
    for (TempArraySlot& slot : tempArrays_) {
        if (!slot.inUse)
            continue;
        for (const TempArraySlot::Array& array : slot.arrays) {
            if (array.name == name) {
                slot.inUse = false;
                return;
            }
        }
    }
}

bool CodeGenerator::AppendLowerBoundOffset(const std::optional<int32_t>& lowerValue, const std::string& lowerText,
                                           int32_t shift, std::string& text) {
    const auto appendSigned = [&text](int64_t value) {
        if (value == 0)
            return false;
        text += (value > 0 ? "+" : "-") + std::to_string(value > 0 ? value : -value);
        return true;
    };
    if (lowerValue)
        return appendSigned(int64_t{shift} - *lowerValue);
    text += "-(" + lowerText + ")";
    appendSigned(shift);
    return true;
}

bool CodeGenerator::AppendIndexOffset(const CIndexObject* index, int32_t shift, std::string& text) {
    if (!index)
        return AppendLowerBoundOffset(0, std::string(), shift, text);
    CFormula* lowerBound = index->GetLowerBound();
    if (!lowerBound)
        return AppendLowerBoundOffset(index->GetLower(), std::string(), shift, text);
    const EvaluatedFormula lower = lowerBound->Evaluate(PlainFormulaText(kLanguageC));
    if (!lower.value.IsEmpty())
        return AppendLowerBoundOffset(lower.value.ToInteger(), std::string(), shift, text);
    return AppendLowerBoundOffset(std::nullopt, lower.text, shift, text);
}
