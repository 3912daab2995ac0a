#pragma once
// What ties the language source documents to the project and the tools: the
// project's bookmarks and breakpoints follow their lines when lines are
// inserted and removed, and Compile and Project Add/Remove act on the project.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "editors/VelixDocument.h"
#include "project/DebugRecords.h"

// Moves the bookmarks of `path` (compared without regard to case) with the
// shift: those on lines that lost their start go, those below move, and one
// that lands on a line already bookmarked for the file goes too. Returns
// whether the list changed.
bool ShiftBookmarks(QStringList& bookmarks, const QString& path, const LineShift& shift);

// Moves the breakpoints of the project entry `entry` (1-based lines) with
// the shift. Every breakpoint at or below the first changed line is first
// withdrawn from the running program (`send` with remove true); one on a
// line that lost its start, or that lands on the line of another breakpoint
// of the entry, goes; the others move and are sent again.
using BreakpointSender = std::function<void(const BREAKINFO& breakpoint, bool remove)>;
bool ShiftBreakpoints(QList<BREAKINFO>& breakpoints, int entry, const LineShift& shift, const BreakpointSender& send);

// Installs the project and tool-runner side of CVelixDocument's hooks.
void InstallVelixDocumentHooks();
