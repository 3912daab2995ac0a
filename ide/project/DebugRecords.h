#pragma once
// What a project keeps for the debugger: breakpoints and the user's groups
// of debugged tasks.
#include <QList>
#include <QString>

#include <cstdint>

struct BREAKINFO {
    QString expression;  // condition, or the watched expression of a program-wide breakpoint
    int32_t enabled = 1;
    int32_t id = 0;     // the breakpoint's number on the monitor link
    int32_t file = 0;   // project entry index; 0 = the whole program
    int32_t line = 0;   // 1-based
    int32_t flags = 0;  // bit 0 break when true (else on change), bit 1 all processes

    bool operator==(const BREAKINFO& other) const {
        return expression == other.expression && enabled == other.enabled && id == other.id && file == other.file &&
               line == other.line && flags == other.flags;
    }
};

// Numbering of a user group in the processes pane leaves room for this many.
constexpr int kMaxUserTaskGroups = 124;

struct UserTaskGroup {
    QString name;
    QList<int32_t> ids;  // ascending, without duplicates

    bool operator==(const UserTaskGroup& other) const { return name == other.name && ids == other.ids; }
};
