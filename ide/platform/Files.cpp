#include "platform/Files.h"

#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

QString AbsolutePath(const QString& path) { return QDir::cleanPath(QDir::current().absoluteFilePath(path)); }

QString ProgramDirectory() {
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    return self.exists() ? QFileInfo(self.symLinkTarget()).absolutePath() : QDir::currentPath();
}

bool IsRegularFile(const QString& path) { return QFileInfo(path).isFile(); }

bool OpenRegularFileForReading(QFile& file, const QString& path, QString* error) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        if (error)
            *error = QStringLiteral("Not a regular file");
        return false;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QString FindPathIgnoringCase(const QString& path) {
    const QFileInfo info(path);
    if (info.exists())
        return path;
    const QDir folder = info.dir();
    if (!folder.exists())
        return QString();
    const QString name = info.fileName();
    const QStringList entries = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    }
    return QString();
}

bool WriteFileAtomically(const QString& path, const std::function<void(QIODevice&)>& fill, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    fill(file);
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

DeleteOutcome DeleteFileAt(const QString& path, QString* error) {
    const QByteArray native = QFile::encodeName(path);
    if (::unlink(native.constData()) == 0)
        return DeleteOutcome::Deleted;
    const int code = errno;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(code));
    if (code == ENOTDIR)
        return DeleteOutcome::FolderMissing;
    if (code != ENOENT)
        return DeleteOutcome::Failed;
    // ENOENT names either the file or a folder on the way; look at the folder.
    const QString folder = QFileInfo(path).path();
    return QFileInfo(folder).isDir() ? DeleteOutcome::FileMissing : DeleteOutcome::FolderMissing;
}
