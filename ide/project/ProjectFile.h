#pragma once
// The project file (".prn"): a UTF-8 text of the configurations and the tree
// of folders and sources.
#include <QByteArray>
#include <QString>

#include "project/Project.h"

class Archive;

// Loading: fills a project that CreateNew has reset for the file; false when
// the text is not a project file (the project keeps what was read so far).
// Storing: writes the project's text; false, with the reason in `error`,
// when the project holds a name or path that the format cannot carry.
bool SerializeProjectFile(CProject& project, Archive& archive, QString* error = nullptr);

// The same on bytes in memory.
bool ReadProjectText(CProject& project, const QByteArray& bytes);

// The project file's text. False, with the reason in `error`, when the
// project holds a name or path that the format cannot carry (a line break
// anywhere, a double quote in a configuration or folder name, an empty
// configuration name or source path).
bool WriteProjectText(const CProject& project, QByteArray& bytes, QString& error);

// Reads the project file at `path` (a regular file) into `project`, which
// CreateNew has reset for it.
bool ReadProjectFile(CProject& project, const QString& path, QString& error);
// Writes the project file at `path` through a temporary file renamed into
// place, so a failed save leaves the old file as it was.
bool WriteProjectFile(const CProject& project, const QString& path, QString& error);

// Only names that the format writes and reads back unchanged may be used for
// configurations and folders.
bool IsStorableProjectName(const QString& name);
