#pragma once
// The kinds of project entries, and what a file's name says about its kind.
#include <QString>

enum SourceType {
    kSourceFolder = 1,
    kSourceProjectFile = 2,
    kSourceVelix = 3,
    kSourceFortran = 4,
    kSourceC = 5,
    kSourceHeader = 6,  // a Fortran header; only a project file or SetEntryKind gives it
    kSourceCHeader = 7,
    kSourceVelixHeader = 8,
    kSourceOther = 9,
};

constexpr int kSourceTypeFirst = kSourceFolder;
constexpr int kSourceTypeLast = kSourceOther;

bool IsValidSourceType(int kind);

// The kind that the extension of the path's file name gives (folders and
// the project file never come from here).
SourceType GetSourceTypeByExtension(const QString& path);

// The default extension of a kind, without the dot; empty for folders and
// other files.
QString GetSourceTypeExtension(SourceType kind);

// Line of string 161 naming the folder that new files of this kind go to by
// default, or 0 when the kind stays at the root.
int GetDefaultFolderLine(SourceType kind);

// Line of string 164 naming the kind ("Project file", "Folder", "Velix
// source file", ...), and the file kind a line from 2 to 8 names (other
// lines give kSourceOther).
int GetSourceTypeNameLine(SourceType kind);
SourceType GetSourceTypeOfNameLine(int line);
