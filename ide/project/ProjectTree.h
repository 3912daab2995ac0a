#pragma once
// What the project and parts panes show, without their windows: the order
// in which the project's entries become tree items, the pictures of the
// entry kinds, which commands the pane's context menu keeps, where an entry
// may be dropped, and how the configurator's part lines read.
#include <QList>
#include <QString>

#include "project/SourceType.h"

class CProject;

// One item of the project tree: its entry and the entry of its parent item
// (-1 for the root item, entry 0).
struct ProjectTreeItem {
    int entry = 0;
    int parent = -1;
};

// The project's items in the order they are inserted, each as the last child
// of its parent: the root, then the folders and then the other entries in
// index order, except that a folder whose child is met first is inserted
// before it. An entry whose parent lies outside the entries (or whose
// parents lead round in a circle) is moved to the root in the project.
QList<ProjectTreeItem> BuildProjectTree(CProject& project);

// The picture of an entry of that kind (0 root, 1 folder, 3 to 9 files; an
// unknown kind shows 8), and the kind a picture stands for (2 the project,
// 1 a folder whether expanded (2) or not (1), 9 for an unknown picture).
int ProjectPicture(SourceType kind);
int KindOfProjectPicture(int picture);

// The commands the project pane's context menu keeps for the selected item's
// kind (0: nothing selected), in menu order; 0 stands for the separator. An
// empty list shows no menu.
QList<int> ProjectMenuCommands(int kind, bool projectOpen);

// Whether `dragged` may move into `target` (a folder or the project): not
// onto itself nor into a folder inside itself, which would make a circle.
bool CanMoveEntry(const CProject& project, int dragged, int target);

// Part kinds of the parts pane: 10 main, 11 distribution, 12 distributed,
// 13 scalar, 14 Fortran subroutine or C function, 15 C function, 16 a
// reference without configuration information; 0 none.
int PartKindOfLetter(QChar letter);

// Reads a part line "<X name>..." (at least five characters, a blank after
// the letter, a name ended by '>'); false when it is not one.
bool ParsePartLine(const QString& text, QChar& letter, QString& name);
// Reads the location group "<line file>" after the name; false when the
// line carries none or the file is empty. The line is counted from 1.
bool ParsePartLocation(const QString& text, QString& file, int& line);
