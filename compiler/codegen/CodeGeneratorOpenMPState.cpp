// The OpenMP region state of the preparation pass: the state commands say
// what the following code needs, and the generator opens and closes parallel
// and single regions only where that changes, so that consecutive
// work-shared loops share one region.
#include "codegen/CodeGenerator.h"

#include <cassert>

#include "codegen/Commands.h"
#include "codegen/OpenMPAccess.h"

namespace {

// The command that ends the work share at `start`.
CommandPosition WorkShareEnd(CommandPosition start, CommandPosition end) {
    const bool loop = dynamic_cast<const CommandOpenMP_Do*>(start->get()) != nullptr;
    for (CommandPosition at = std::next(start); at != end; ++at) {
        const Command* command = at->get();
        if (loop ? dynamic_cast<const CommandOpenMP_EndDo*>(command) != nullptr
                 : dynamic_cast<const CommandOpenMP_EndSingle*>(command) != nullptr)
            return at;
    }
    // No end was found, so the work share is still open at `end`; UnsyncedCodeMeets then takes the
    // unsynced stretch as empty.
    return end;
}

}  // namespace

CommandOpenMP_Do::CommandOpenMP_Do(const TextList& privateNames, const OpenMPReductions& reductions,
                                   bool staticSchedule)
    : reductions_(reductions), staticSchedule_(staticSchedule) {
    privateNames_ = UniqueTextList(privateNames);
}

// Passes wait_ as requested, not EndsWithBarrier(): the directive writers themselves keep the
// barrier of a loop with reductions.
void CommandOpenMP_Do::Emit(CodeGenerator& generator) {
    generator.EmitOpenMP_Do(privateNames_.Names(), reductions_, staticSchedule_, wait_);
}

// The start of a region counts as a barrier, since no work shared inside it has run yet; the
// unsynced code begins right after `position`.
void CodeGenerator::EnterParallelRegion(CommandOpenMP_Parallel* region, CommandPosition position) {
    currentParallel_ = region;
    currentWorkShare_ = nullptr;
    syncedAt_ = position;
    syncedAtWorkShare_ = false;
}

void CodeGenerator::LeaveParallelRegion() {
    currentParallel_ = nullptr;
    currentWorkShare_ = nullptr;
}

// The barrier of the work share before is settled once the next begins.
void CodeGenerator::BeginWorkShare(CommandOpenMP_WaitAble* workShare, CommandPosition position) {
    // Example: loop A has a reduction, loop B no barrier, then single C begins. B's start moves
    // syncedAt_ to A; C's start leaves it there, so later checks still see B's work as unsynced.
    if (currentWorkShare_ && currentWorkShare_->EndsWithBarrier()) {
        syncedAt_ = currentWorkShareAt_;
        syncedAtWorkShare_ = true;
    }
    currentWorkShare_ = workShare;
    currentWorkShareAt_ = position;
}

// Compares what ran since the last barrier, up to `before`, with what runs from `next` to the next
// region change. True means that a barrier between the two is needed.
bool CodeGenerator::UnsyncedCodeMeets(CommandPosition before, CommandPosition next) const {
    OpenMPAccess unsynced;
    const CommandPosition from = syncedAtWorkShare_ ? WorkShareEnd(syncedAt_, before) : syncedAt_;
    // When both are equal, std::next(from) would already lie past `before` and the range would
    // never reach its end.
    if (from != before)
        unsynced.AddCommands(std::next(from), before, aliasedNames_);
    CommandPosition to = next;
    while (to != commands_.end() && !(*to && ChangesOpenMPRegion(**to)))
        ++to;
    OpenMPAccess following;
    following.AddCommands(next, to, aliasedNames_);
    return unsynced.ConflictsWith(following);
}

void CodeGenerator::SetWaitIfTouched(CommandPosition position) {
    if (!currentParallel_ || !currentWorkShare_ || currentWorkShare_->GetWait())
        return;
    if (UnsyncedCodeMeets(position, std::next(position)))
        currentWorkShare_->SetWait();
}

void CodeGenerator::NoteAliasedName(const std::string& name) { aliasedNames_.insert(AccessKey(name)); }

// The region commands inserted here stand before the command being prepared
// and are not prepared themselves, so the state is set directly.
void CodeGenerator::SetParallel(CommandPosition position, bool open) {
    PushInsertPoint(position);
    if (open) {
        CommandOpenMP_Parallel* region = AddOpenMP_Parallel();
        // The new directive was inserted immediately before `position`, so std::prev finds it.
        EnterParallelRegion(region, std::prev(position));
    } else {
        AddOpenMP_EndParallel();
        currentParallel_ = nullptr;
    }
    PopInsertPoint();
}

void CodeGenerator::SetSingle(CommandPosition position, bool open) {
    inSingle_ = open;
    PushInsertPoint(position);
    if (open) {
        // Saved before BeginWorkShare replaces it; EnsureNotParallelOrSingle later asks whether
        // this earlier work ended with a barrier. Closing the single leaves currentWorkShare_ on
        // it, so a barrier can still be requested after its end.
        workShareBeforeSingle_ = currentWorkShare_;
        CommandOpenMP_Single* single = AddOpenMP_Single();
        BeginWorkShare(single, std::prev(position));
    } else {
        AddOpenMP_EndSingle();
    }
    PopInsertPoint();
}

void CodeGenerator::EnsureParallel(CommandPosition position) {
    if (!currentParallel_)
        SetParallel(position, true);
    else if (inSingle_)
        SetSingle(position, false);
}

// Serial code needs either no parallel region or a single region. A single whose close is pending
// is simply continued, which saves an end and a new start.
void CodeGenerator::EnsureNotParallelOrSingle(CommandPosition position) {
    if (singleClosePending_) {
        // A barrier asked for after the single must stay there when work
        // shared before it may still run on other threads, unless what the
        // continuation touches is none of that work's.
        const CommandOpenMP_WaitAble* before = workShareBeforeSingle_;
        // Each test but the last finds that no barrier is wanted or that nothing before the single
        // is unsynced; the last compares the work before the single with the code after
        // `position`.
        if (!currentWorkShare_ || !currentWorkShare_->GetWait() || !before || before->EndsWithBarrier() ||
            !UnsyncedCodeMeets(currentWorkShareAt_, std::next(position))) {
            singleClosePending_ = false;
            return;
        }
        // This clears inSingle_, so the test below opens a second single after the first one's
        // barrier.
        CloseSingleNow();
    }
    if (currentParallel_ && !inSingle_)
        SetSingle(position, true);
}

void CodeGenerator::EnsureNotParallel(CommandPosition position) {
    if (!currentParallel_)
        return;
    // Both ends go in before the same position, so the inner single must be closed first.
    if (inSingle_)
        SetSingle(position, false);
    SetParallel(position, false);
}

// Only remembers the place, as the next command may want the single again. A repeated request
// keeps the first place.
void CodeGenerator::EnsureNotSingle(CommandPosition position) {
    if (currentParallel_ && inSingle_ && !singleClosePending_) {
        singleClosePending_ = true;
        singleCloseAt_ = position;
    }
}

// Commands that may follow a pending close without forcing it: they write no statement, or they
// settle the close themselves.
bool CodeGenerator::LeavesSingleOpen(const Command& command) {
    return dynamic_cast<const CommandComment*>(&command) || dynamic_cast<const CommandOpenMP_SetWait*>(&command) ||
           dynamic_cast<const CommandOpenMP_SetWaitIfTouched*>(&command) ||
           dynamic_cast<const CommandOpenMP_EnsureNotSingle*>(&command) ||
           dynamic_cast<const CommandOpenMP_EnsureNotParallelOrSingle*>(&command);
}

void CodeGenerator::CloseSingleNow() {
    if (!singleClosePending_)
        return;
    singleClosePending_ = false;
    // The end goes to the remembered place, so comments passed since then stand after the single.
    SetSingle(singleCloseAt_, false);
}

void CodeGenerator::PushState() {
    singleStack_.push_back(inSingle_);
    parallelStack_.push_back(currentParallel_ != nullptr);
}

void CodeGenerator::PopState(CommandPosition position) {
    assert(!singleStack_.empty() && !parallelStack_.empty() && "every pop matches an earlier push");
    if (singleStack_.empty() || parallelStack_.empty())
        return;
    const bool single = singleStack_.back();
    const bool parallel = parallelStack_.back();
    singleStack_.pop_back();
    parallelStack_.pop_back();
    // Closes from the inside out, then opens from the outside in. If a single was saved and the
    // code is now serial, PARALLEL is inserted first and SINGLE after it.
    if (inSingle_ && !single)
        SetSingle(position, false);
    if (currentParallel_ && !parallel)
        SetParallel(position, false);
    if (parallel && !currentParallel_)
        SetParallel(position, true);
    if (single && !inSingle_)
        SetSingle(position, true);
}

// Also works after the work share has ended, because its directives are written only in the later
// emission pass.
void CodeGenerator::SetWaitOnCurrent() {
    if (currentParallel_ && currentWorkShare_)
        currentWorkShare_->SetWait();
}

// Outside a parallel region the name is dropped, as there are no threads to keep apart.
void CodeGenerator::AddPrivateToParallel(const std::string& name) {
    if (currentParallel_)
        currentParallel_->AddPrivate(name);
}

void CodeGenerator::AddPrivateToWaitAble(const std::string& name) {
    if (currentParallel_ && currentWorkShare_)
        currentWorkShare_->AddPrivate(name);
}

void CodeGenerator::PrepareMPICall() {
    if (!currentParallel_)
        return;
    assert(inSingle_ && "an MPI call inside a parallel region runs on one thread");
    // Without this barrier another thread could go on to the next single and enter MPI while this
    // call still runs.
    SetWaitOnCurrent();
}
