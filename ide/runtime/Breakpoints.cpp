/*
 * Compares, describes and numbers breakpoints, writes their set texts and works out what a list
 * edit means for the link. The functions keep no state and work only on the records passed in. A
 * file index of 1 or more makes a breakpoint file-bound, while 0 or less makes it program-wide,
 * and that split decides wording, set text and clean-up. Edits are matched by id, so the edited
 * list needs unique ids before it is planned.
 */
#include "runtime/Breakpoints.h"

#include <QSet>

#include <algorithm>

#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/SharedHelpers.h"
#include "project/Project.h"

namespace {

enum : int {
    IDS_BREAK_AT_ALL_PROGRAM = 286,
    IDS_BREAK_AT_FILE = 287,
    IDS_BREAK_CONDITION = 288,
    IDS_BREAK_CHOICES = 294,
};

bool IsFileBound(const BREAKINFO& breakpoint) { return breakpoint.file >= 1; }

QString ConditionPart(const BREAKINFO& breakpoint) {
    if (breakpoint.expression.isEmpty())
        return QString();
    // kBreakWhenTrue is bit 1, so the masked flag is itself the line index, 0 or 1, of the
    // condition text.
    return FormatText(LoadStringLine(IDS_BREAK_CONDITION, breakpoint.flags & kBreakWhenTrue), {breakpoint.expression});
}

}  // namespace

// Differences add up as bits: a changed line and a changed enabled state give 2 + 8 = 10.
int CompareBreakpoint(const BREAKINFO& a, const BREAKINFO& b) {
    if (a.id != b.id)
        return kBreakpointAllFields;
    int mask = 0;
    if (a.file != b.file)
        mask |= kBreakpointFile;
    if (a.line != b.line)
        mask |= kBreakpointLine;
    if (a.expression != b.expression)
        mask |= kBreakpointExpression;
    if (a.enabled != b.enabled)
        mask |= kBreakpointEnabled;
    if (a.flags != b.flags)
        mask |= kBreakpointFlags;
    return mask;
}

// The id is not copied, even with kBreakpointAllFields, so the target stays the same breakpoint on
// the link.
void SetBreakpointFields(BREAKINFO& target, const BREAKINFO& source, int mask) {
    if (mask & kBreakpointFile)
        target.file = source.file;
    if (mask & kBreakpointLine)
        target.line = source.line;
    if (mask & kBreakpointExpression)
        target.expression = source.expression;
    if (mask & kBreakpointEnabled)
        target.enabled = source.enabled;
    if (mask & kBreakpointFlags)
        target.flags = source.flags;
}

QString DescribeBreakpoint(const BREAKINFO& breakpoint, const CProject& project) {
    const QString condition = ConditionPart(breakpoint);
    if (!IsFileBound(breakpoint))
        return FormatText(LoadResString(IDS_BREAK_AT_ALL_PROGRAM), {condition});
    const QString processes = LoadStringLine(IDS_BREAK_CHOICES, breakpoint.flags & kBreakAllProcesses ? 4 : 5);
    // A file index beyond the project's entries gives an empty name here, whereas
    // FormatSetBreakpoint refuses such a breakpoint.
    const QString file =
        breakpoint.file < project.GetEntryCount() ? GetFileName(project.GetEntryPath(breakpoint.file)) : QString();
    return processes + QLatin1Char(' ') +
           FormatText(LoadResString(IDS_BREAK_AT_FILE), {file, int(breakpoint.line), condition});
}

bool FormatSetBreakpoint(const BREAKINFO& breakpoint, const CProject& project, QString& text) {
    if (!IsFileBound(breakpoint)) {
        text = FormatText(QStringLiteral("%d %d \"\" %s"),
                          {int(breakpoint.id), int(breakpoint.flags & kBreakWhenTrue), breakpoint.expression});
        return true;
    }
    if (breakpoint.file >= project.GetEntryCount())
        return false;
    const QString name = GetFileName(project.GetEntryPath(breakpoint.file));
    if (name.isEmpty())
        return false;
    // The link's number is the reverse of the flag: 0 with kBreakAllProcesses set, 1 without it.
    const int anyProcess = breakpoint.flags & kBreakAllProcesses ? 0 : 1;
    text = FormatText(QStringLiteral("%d %d %d \"%s\" %s"),
                      {int(breakpoint.id), int(breakpoint.line), anyProcess, name, breakpoint.expression});
    return true;
}

int32_t NewBreakpointId(const QList<BREAKINFO>& breakpoints) {
    int32_t highest = 0;
    for (const BREAKINFO& breakpoint : breakpoints)
        highest = std::max(highest, breakpoint.id);
    return highest + 1;
}

void AssignBreakpointIds(QList<BREAKINFO>& breakpoints) {
    QSet<int32_t> seen;
    // Starting above the highest id keeps new ids clear of those further down the list. Ids 3, 0,
    // 3 become 3, 4, 5.
    int32_t next = NewBreakpointId(breakpoints);
    for (BREAKINFO& breakpoint : breakpoints) {
        if (breakpoint.id <= 0 || seen.contains(breakpoint.id))
            breakpoint.id = next++;
        seen.insert(breakpoint.id);
    }
}

void CleanEditedBreakpoints(QList<BREAKINFO>& breakpoints) {
    breakpoints.removeIf([](const BREAKINFO& breakpoint) {
        return IsFileBound(breakpoint) ? breakpoint.line <= 0 : breakpoint.expression.isEmpty();
    });
}

// A changed breakpoint lands in both lists: its old record is withdrawn, then its id is sent
// again. With old ids 1, 2, 3 and edited ids 1, 2 (changed), 4, the removals are 2 and 3 and the
// ids to send 2 and 4.
BreakpointEditPlan PlanBreakpointEdit(const QList<BREAKINFO>& old, const QList<BREAKINFO>& edited) {
    BreakpointEditPlan plan;
    QList<bool> matched(edited.size(), false);
    for (const BREAKINFO& before : old) {
        int found = -1;
        for (int k = 0; k < edited.size() && found < 0; ++k) {
            if (edited[k].id == before.id)
                found = k;
        }
        if (found < 0) {
            plan.removals.append(before);
            continue;
        }
        matched[found] = true;
        if (CompareBreakpoint(before, edited[found]) == 0)
            continue;
        plan.removals.append(before);
        plan.sendIds.append(before.id);
    }
    for (int k = 0; k < edited.size(); ++k) {
        if (!matched[k])
            plan.sendIds.append(edited[k].id);
    }
    return plan;
}
