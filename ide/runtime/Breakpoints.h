#pragma once
// The project's breakpoints as the debugger sees them: their descriptions,
// the texts that set them on the monitor link, their ids on that link, and
// what an edit of the whole list means for a running session.
#include <QList>
#include <QString>

#include "project/DebugRecords.h"

class CProject;

// Field masks of a breakpoint; as a compare result kBreakpointAllFields
// means that the ids differ.
enum : int {
    kBreakpointFile = 1,
    kBreakpointLine = 2,
    kBreakpointExpression = 4,
    kBreakpointEnabled = 8,
    kBreakpointFlags = 16,
    kBreakpointAllFields = 255,
};

// Flag bits.
enum : int32_t {
    kBreakWhenTrue = 1,      // else when the expression changes
    kBreakAllProcesses = 2,  // else when any process reaches it
};

int CompareBreakpoint(const BREAKINFO& a, const BREAKINFO& b);
void SetBreakpointFields(BREAKINFO& target, const BREAKINFO& source, int mask);

// "at all program ..." or "any processes at \"file\" (line) ...".
QString DescribeBreakpoint(const BREAKINFO& breakpoint, const CProject& project);

// The text of a set request (code 1018); false when the breakpoint's file
// cannot be named (it is then not sent).
bool FormatSetBreakpoint(const BREAKINFO& breakpoint, const CProject& project, QString& text);

// Gives every breakpoint without an id of its own (0, negative, or one an
// earlier breakpoint has) a new one above all others.
void AssignBreakpointIds(QList<BREAKINFO>& breakpoints);
// A new id, above every id of the list.
int32_t NewBreakpointId(const QList<BREAKINFO>& breakpoints);

// After the dialog: file-bound breakpoints without a line and program-wide
// ones without an expression are dropped.
void CleanEditedBreakpoints(QList<BREAKINFO>& breakpoints);

// What replacing the list by an edited copy means during a session: the
// breakpoints to withdraw from the link first, then the ids to send from
// the edited list.
struct BreakpointEditPlan {
    QList<BREAKINFO> removals;
    QList<int32_t> sendIds;
};
BreakpointEditPlan PlanBreakpointEdit(const QList<BREAKINFO>& old, const QList<BREAKINFO>& edited);
