#include "editors/VelixDocument.h"

#include <QThread>

#include <algorithm>

#include "platform/Messages.h"
#include "platform/SharedHelpers.h"

namespace {

// The mark bits of the analyzer's listings, in the order a view kind looks
// for them when no particular one is asked for.
const std::vector<unsigned>& MarkOrder(int kind) {
    static const std::vector<unsigned> kNone;
    static const std::vector<unsigned> kListing = {1, 2};
    static const std::vector<unsigned> kTrace = {1, 8, 4};
    static const std::vector<unsigned> kSource = {2, 8, 4};
    switch (kind) {
    case 1: return kListing;
    case 2: return kTrace;
    case 3: return kSource;
    default: return kNone;
    }
}

bool HasLineMarks(int kind) { return kind >= 1 && kind <= 3; }

}  // namespace

LineShift ComputeLineShift(const TextRange& before, const TextRange& after) {
    LineShift shift;
    shift.first = before.firstLine + (before.firstColumn > 0 ? 1 : 0);
    shift.last = before.lastLine - (before.lastColumn == 0 ? 1 : 0);
    shift.delta = after.lastLine - before.lastLine;
    return shift;
}

CVelixDocument::Hooks& CVelixDocument::GetHooks() {
    static Hooks hooks;
    return hooks;
}

CVelixDocument::CVelixDocument() = default;

CVelixDocument::~CVelixDocument() = default;

void CVelixDocument::DeleteContents() {
    CSourceDocument::DeleteContents();
    markWords_.clear();
}

void CVelixDocument::NotifyViews(int hint) {
    QObject* frame = GetMainFrameReceiver();
    if (frame && frame->thread() != QThread::currentThread()) {
        PostToMainFrame(WM_UPDATE_DOCUMENTS, hint, reinterpret_cast<qintptr>(this));
        return;
    }
    UpdateAllViews(nullptr, hint);
}

void CVelixDocument::ReportProgress(int percent) {
    if (GetHooks().progress)
        GetHooks().progress(percent);
}

void CVelixDocument::OnLinesChanged(const TextRange& before, const TextRange& after) {
    const Hooks& hooks = GetHooks();
    const bool projectOpen = hooks.isProjectOpen && hooks.isProjectOpen();
    if (projectOpen && GetDocType() != DOCTYPE_OUTPUT) {
        if (!IsModified() && hooks.keepSavedMarks)
            hooks.keepSavedMarks(*this);
        if (hooks.shiftProjectMarks)
            hooks.shiftProjectMarks(*this, ComputeLineShift(before, after));
    }

    // The analyzer's marks: the removed lines lose theirs, new lines have none.
    const int at = before.firstLine + 1;
    const int size = static_cast<int>(markWords_.size());
    if (at < size)
        markWords_.erase(markWords_.begin() + at, markWords_.begin() + std::min(before.lastLine + 1, size));
    const int added = after.lastLine - after.firstLine;
    if (added > 0 && at <= static_cast<int>(markWords_.size()))
        markWords_.insert(markWords_.begin() + at, added, uint16_t{1});
}

void CVelixDocument::EnterAnalysisView(int kind, const QString& name, int number) {
    if (IsAnalysisView())
        return;
    if (GetOriginalLines().empty()) {
        std::vector<int> original(GetLineCount());
        for (int i = 0; i < GetLineCount(); ++i)
            original[i] = i;
        SetOriginalLines(std::move(original));
    }
    SetAnalysisView(true);
    analysisKind_ = kind;
    SetViewName(name);
    if (number >= 0)
        SetRemoteNumber(number);
}

int CVelixDocument::GetFoldKind(int line) const {
    const std::vector<uint8_t>& flags = GetLineFlags();
    if (line < 0 || line >= static_cast<int>(flags.size()))
        return FOLD_NONE;
    return flags[line] & LINE_FOLD_KIND;
}

bool CVelixDocument::GetLineMark(int line, unsigned& mark) const {
    if (IsAnalysisView() && analysisKind_ == 6)
        return line >= 0 && line < GetLineCount() && GetLines().GetLineLength(line) > 3;
    if (!HasLineMarks(analysisKind_) || line < 0 || line >= static_cast<int>(markWords_.size()))
        return false;
    const int bits = markWords_[line] - 1;
    if (bits < 1)
        return false;
    if (mark != 0)
        return (static_cast<unsigned>(bits) & mark) != 0;
    for (unsigned bit : MarkOrder(analysisKind_)) {
        if (static_cast<unsigned>(bits) & bit) {
            mark = bit;
            return true;
        }
    }
    return false;
}

void CVelixDocument::ClearLineMarks() {
    markWords_.clear();
    jumpQuestionAsked_ = false;
    NotifyViews(HINT_TEXT_AND_MARKS);
    NotifyViews(HINT_MARGIN);
}

void CVelixDocument::SetLineMarksFromText(int firstOriginal, int count, const QString& text) {
    if (!HasLineMarks(analysisKind_))
        return;
    QString rest = text;
    for (int i = 0; i < count; ++i) {
        bool read = false;
        const qsizetype end = rest.indexOf(QLatin1Char(' '), 1);
        const int value = (end < 0 ? rest : rest.left(end)).trimmed().toInt(&read);
        if (!read)
            return;
        rest = end < 0 || rest.size() < 2 ? QString() : rest.mid(end + 1);
        const int line = FindLineByOriginal(firstOriginal + i);
        if (line < 0)
            continue;
        if (static_cast<int>(markWords_.size()) < GetLineCount())
            markWords_.resize(GetLineCount(), 0);
        markWords_[line] = static_cast<uint16_t>(std::clamp(value + 1, 0, 0xFFFF));
        // A marked line of the trace listing heads a collapsed fold.
        if (analysisKind_ == 2 && GetFoldKind(line) != FOLD_HEAD) {
            std::vector<uint8_t> flags = GetLineFlags();
            if (static_cast<int>(flags.size()) <= line)
                flags.resize(line + 1, LINE_FINAL);
            flags[line] = (flags[line] & ~LINE_FOLD_KIND) | FOLD_HEAD | LINE_HIDDEN;
            SetLineFlags(std::move(flags));
        }
    }
}

bool CVelixDocument::CanCompile() const {
    const Hooks& hooks = GetHooks();
    if (hooks.toolsBusy && hooks.toolsBusy())
        return false;
    if (GetDocType() == DOCTYPE_OUTPUT) {
        const CVelixDocument* active = hooks.activeSourceDocument ? hooks.activeSourceDocument() : nullptr;
        return active && active != this && active->GetDocType() != DOCTYPE_OUTPUT && active->CanCompile();
    }
    return GetDocType() == DOCTYPE_VELIX && !GetPathName().endsWith(QLatin1String(".hin"), Qt::CaseInsensitive);
}

QString CVelixDocument::GetAddRemoveText(bool& enabled) const {
    const Hooks& hooks = GetHooks();
    enabled = false;
    const bool projectOpen = hooks.isProjectOpen && hooks.isProjectOpen();
    if (GetPathName().isEmpty() || !projectOpen || !hooks.findProjectEntry)
        return QStringLiteral("Add/Remove");
    const int index = hooks.findProjectEntry(GetPathName());
    if (index == 0)
        return QStringLiteral("Add/Remove");
    enabled = !(hooks.toolsBusy && hooks.toolsBusy());
    return (index < 0 ? QStringLiteral("Add ") : QStringLiteral("Remove ")) + GetFileName(GetPathName());
}

bool CVelixDocument::OnCommand(int id) {
    const Hooks& hooks = GetHooks();
    switch (id) {
    case ID_BUILD_COMPILE: {
        if (!CanCompile())
            return true;
        CVelixDocument* target = this;
        if (GetDocType() == DOCTYPE_OUTPUT)
            target = hooks.activeSourceDocument();
        if (target && hooks.compile)
            hooks.compile(*target);
        return true;
    }
    case ID_PROJECT_ADD_REMOVE: {
        bool enabled = false;
        GetAddRemoveText(enabled);
        if (enabled && hooks.addOrRemove)
            hooks.addOrRemove(GetPathName(), hooks.findProjectEntry(GetPathName()));
        return true;
    }
    default: return CSourceDocument::OnCommand(id);
    }
}

bool CVelixDocument::UpdateCommand(int id, bool& enabled) const {
    switch (id) {
    case ID_BUILD_COMPILE: enabled = CanCompile(); return true;
    case ID_PROJECT_ADD_REMOVE: GetAddRemoveText(enabled); return true;
    default: return CSourceDocument::UpdateCommand(id, enabled);
    }
}

void CVelixDocument::OnCloseDocument() {
    if (GetHooks().closing)
        GetHooks().closing(*this);
    if (GetHooks().forgetSavedMarks)
        GetHooks().forgetSavedMarks(*this);
}

void CVelixDocument::OnChangesDiscarded() {
    if (GetHooks().restoreSavedMarks)
        GetHooks().restoreSavedMarks(*this);
}
