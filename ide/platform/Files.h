#pragma once
// Paths and files: absolute paths, lookup without regard to case, writing a
// file through a temporary one renamed into place, and deletion that tells a
// missing file from a missing folder.
#include <QString>
#include <QtGlobal>
#include <functional>

class QFile;
class QIODevice;

// The absolute, cleaned form of a path (relative ones against the current
// folder); symbolic links are not resolved.
QString AbsolutePath(const QString& path);
// The folder of the running program's real executable (links resolved),
// where the tools lie by default; the current folder when it cannot be found.
QString ProgramDirectory();
// True for an existing regular file (or a link to one).
bool IsRegularFile(const QString& path);
// Opens an existing regular file for reading; a folder, a device or a pipe
// is refused with a reason in `error`, like a file that cannot be opened.
bool OpenRegularFileForReading(QFile& file, const QString& path, QString* error = nullptr);
// What a file is on the disk now: which file (a file replaced by renaming
// another over it is another one), its size and its modification time. Two
// stamps that are equal tell that nothing wrote the file in between.
struct FileStamp {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;

    static FileStamp Of(const QString& path);
    bool operator==(const FileStamp& other) const {
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
               modifiedNs == other.modifiedNs;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
    // The file exists now and was written (or made) since `before`.
    bool WrittenSince(const FileStamp& before) const { return exists && *this != before; }
};

// The path as it exists: unchanged when it does, otherwise the entry of its
// folder whose name equals the path's name without regard to case; empty when
// there is none.
QString FindPathIgnoringCase(const QString& path);

// Writes a file atomically: `fill` writes the content into a temporary file
// beside `path` (beside the file a symbolic link names), which is synced to
// the disk, checked to hold every byte written, and then replaces it in one
// rename, keeping its permissions. Every write is checked here, so `fill`
// need not: when opening, writing, syncing or renaming fails (a full disk
// shows up as any of them), `path` keeps its old content, the temporary file
// is removed, the result is false and `error` (when given) holds the
// system's reason. An exception from `fill` discards the temporary file and
// propagates.
bool WriteFileAtomically(const QString& path, const std::function<void(QIODevice&)>& fill, QString* error = nullptr);

enum class DeleteOutcome {
    Deleted,
    FileMissing,    // the folder exists but holds no such file
    FolderMissing,  // a folder on the path does not exist (or is not a folder)
    Failed,         // anything else: rights, a folder named like the file, ...
};
// Deletes one file (a link itself, never a folder). `error` receives the
// system's reason for FolderMissing and Failed.
DeleteOutcome DeleteFileAt(const QString& path, QString* error = nullptr);
