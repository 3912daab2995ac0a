#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

QString AbsolutePath(const QString& path) { return QDir::cleanPath(QDir::current().absoluteFilePath(path)); }

QString ProgramDirectory() {
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    return self.exists() ? QFileInfo(self.symLinkTarget()).absolutePath() : QDir::currentPath();
}

bool IsRegularFile(const QString& path) { return QFileInfo(path).isFile(); }

FileStamp FileStamp::Of(const QString& path) {
    FileStamp stamp;
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = static_cast<quint64>(info.st_dev);
    stamp.inode = static_cast<quint64>(info.st_ino);
    stamp.size = static_cast<qint64>(info.st_size);
    stamp.modifiedNs = static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return stamp;
}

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

namespace {

QString SystemReason(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// The device that WriteFileAtomically hands to its filler: a temporary file
// written with the system's calls, whose every failure is kept, since a full
// disk shows up as a short write, a failed flush or a failed sync, and any of
// them means the file on disk is not what was written.
class CheckedFileWriter final : public QIODevice {
public:
    explicit CheckedFileWriter(int fd) : fd_(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

    bool isSequential() const override { return true; }
    int FailureCode() const { return failure_; }

    // Writes what is buffered, syncs the file to the disk and checks that it
    // holds every byte; false with FailureCode() set otherwise.
    bool Finish() {
        if (!WriteOut())
            return false;
        if (::fsync(fd_) != 0)
            return Fail(errno);
        struct stat info {};
        if (::fstat(fd_, &info) != 0)
            return Fail(errno);
        if (info.st_size != written_)
            return Fail(ENOSPC);
        return true;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (failure_ != 0)
            return -1;
        buffer_.append(data, size);
        if (buffer_.size() >= kBufferBytes && !WriteOut())
            return -1;
        return size;
    }

private:
    static constexpr qsizetype kBufferBytes = 64 * 1024;

    bool WriteOut() {
        if (failure_ != 0)
            return false;
        const char* next = buffer_.constData();
        qsizetype left = buffer_.size();
        while (left > 0) {
            const ssize_t done = ::write(fd_, next, static_cast<size_t>(left));
            if (done < 0 && errno == EINTR)
                continue;
            if (done < 0)
                return Fail(errno);
            // A write that takes nothing and reports no error would loop for
            // ever; the disk is full in every case seen.
            if (done == 0)
                return Fail(ENOSPC);
            next += done;
            left -= done;
            written_ += done;
        }
        buffer_.clear();
        return true;
    }
    bool Fail(int code) {
        if (failure_ == 0)
            failure_ = code;
        return false;
    }

    int fd_;
    int failure_ = 0;
    qint64 written_ = 0;
    QByteArray buffer_;
};

// The file that a write to `path` replaces: the target of a symbolic link,
// so that the link stays a link.
QString ReplacedFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString target = info.exists() ? info.canonicalFilePath() : info.symLinkTarget();
    return target.isEmpty() ? path : target;
}

// The permissions a new file gets: what the umask leaves of rw-rw-rw-.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Syncs the folder so that the rename itself survives a crash.
void SyncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool WriteFileAtomically(const QString& path, const std::function<void(QIODevice&)>& fill, QString* error) {
    const QString target = ReplacedFile(path);
    const QFileInfo info(target);
    const QByteArray targetName = QFile::encodeName(target);
    QByteArray temporaryName = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()) +
                               QByteArrayLiteral(".velix-XXXXXX");
    const int fd = ::mkostemp(temporaryName.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = SystemReason(errno);
        return false;
    }
    // Whatever happens from here on, a failure leaves no temporary behind
    // and the old file as it was.
    bool open = true;
    auto abandon = [&](int code) {
        if (open)
            ::close(fd);
        ::unlink(temporaryName.constData());
        if (error)
            *error = SystemReason(code);
        return false;
    };
    struct stat old {};
    const mode_t mode = ::stat(targetName.constData(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode();
    if (::fchmod(fd, mode) != 0)
        return abandon(errno);

    CheckedFileWriter writer(fd);
    try {
        fill(writer);
    } catch (...) {
        abandon(0);
        throw;
    }
    if (!writer.Finish())
        return abandon(writer.FailureCode());
    open = false;
    if (::close(fd) != 0)
        return abandon(errno);
    if (::rename(temporaryName.constData(), targetName.constData()) != 0)
        return abandon(errno);
    SyncFolder(QFile::encodeName(info.absolutePath()));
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
