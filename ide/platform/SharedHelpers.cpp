/*
 * Works on paths, files and delimited text, with no state kept between calls. The path pieces rest
 * on one separator search, and the functions that touch the disk leave lookup and deletion to the
 * platform's file functions. Trouble with a folder or an unreadable file is told in a message box,
 * a failed deletion as a line in the output window. The file checksum feeds blocks to the
 * in-memory sum, so a file and a buffer with the same bytes give the same number.
 */
#include "platform/SharedHelpers.h"

#include <QDir>
#include <QFile>

#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/UserPrompts.h"

namespace {

enum : int {
    IDS_FATAL_WRITE_OR_DELETE = 209,
    IDS_CANNOT_OPEN_FILE = 213,
    IDS_DIRECTORY_NOT_FOUND = 214,
    IDS_CANNOT_CREATE_DIRECTORY = 215,
    IDS_ERROR_LINE = 232,
};

// Gives -1 when there is no separator, which GetFileName turns into index 0 and so into the whole
// path. In "a\b/c" the later one, at index 3, wins.
qsizetype LastSeparator(const QString& path) {
    return std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
}

}  // namespace

QString GetFileName(const QString& path) { return path.mid(LastSeparator(path) + 1); }

// A file right under the root, "/x", also gives an empty string, so the result does not tell it
// from a bare name.
QString GetFileDirectory(const QString& path) {
    const qsizetype separator = LastSeparator(path);
    return separator < 0 ? QString() : path.left(separator);
}

QString QuotePathIfBlank(const QString& path) {
    if (path.isEmpty() || !path.contains(QLatin1Char(' ')))
        return path;
    return QLatin1Char('"') + path + QLatin1Char('"');
}

int GetLongPath(const QString& path, QString& fullPath) {
    if (path.isEmpty())
        return 0;
    const QString found = FindPathIgnoringCase(path);
    if (found.isEmpty())
        return 0;
    // `fullPath` is written on success alone; test the returned length before using it.
    fullPath = AbsolutePath(found);
    return static_cast<int>(fullPath.size());
}

QString GetShortPathCreatingFolder(const QString& folder) {
    if (QFileInfo(folder).isDir())
        return AbsolutePath(folder);
    const QString ask = folder + QLatin1Char('\n') + LoadResString(IDS_DIRECTORY_NOT_FOUND);
    if (ShowMessageBox(ask, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return QString();
    // The folder is looked at again after mkdir, so a path is returned for a folder that is really
    // there.
    if (!folder.isEmpty() && QDir().mkdir(folder) && QFileInfo(folder).isDir())
        return AbsolutePath(folder);
    ShowMessageBox(folder + QLatin1Char('\n') + LoadResString(IDS_CANNOT_CREATE_DIRECTORY), MB_OK | MB_ICONHAND);
    return QString();
}

bool DeleteFileOrPrompt(const QString& path) {
    const DeleteOutcome outcome = DeleteFileAt(path);
    switch (outcome) {
    case DeleteOutcome::Deleted:
    case DeleteOutcome::FileMissing: return true;
    case DeleteOutcome::FolderMissing:
    case DeleteOutcome::Failed: break;
    }
    const QString message = FormatText(LoadResString(IDS_FATAL_WRITE_OR_DELETE), {path});
    AppendOutputLine(FormatText(LoadResString(IDS_ERROR_LINE), {message}));
    return false;
}

// Each round looks for a pair after the closing quote of the last one. For `a "b" "c"` and n = 2
// the pairs are 2..4 and 6..8, which gives "c".
QString GetQuotedField(const QString& text, int n) {
    qsizetype end = -1;  // the closing quote of the previous pair
    qsizetype open = -1;
    for (int found = 0; found < n; ++found) {
        open = text.indexOf(QLatin1Char('"'), end + 1);
        if (open < 0 || open == text.size() - 1)
            return QString();
        end = text.indexOf(QLatin1Char('"'), open + 1);
        if (end < 0)
            return QString();
    }
    if (n <= 0)
        return QString();
    return text.mid(open + 1, end - open - 1);
}

// From "a,,b" at 0 with ',' the token is "a" and the position becomes 3, then "b" and 4. An empty
// token means the text is used up.
void NextToken(QString& token, const QString& text, int& position, QChar separator) {
    const int length = static_cast<int>(text.size());
    int i = std::clamp(position, 0, length);
    while (i < length && text[i] == separator)
        ++i;
    const int start = i;
    while (i < length && text[i] != separator)
        ++i;
    token = text.mid(start, i - start);
    while (i < length && text[i] == separator)
        ++i;
    position = i;
}

uint32_t AddToCheckSum(uint32_t sum, const char* bytes, qint64 count) {
    for (qint64 i = 0; i < count; ++i) {
        // Without the unsigned type, bytes from 0x80 up would be subtracted where char is signed.
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == '\t')
            sum += 32;
        else if (b == '\n')
            sum += 13;
        else if (b != '\r')
            sum += b;
    }
    return sum;
}

bool GetFileCheckSum(const QString& path, uint32_t& sum) {
    QFile file(path);
    while (!IsRegularFile(path) || !file.open(QIODevice::ReadOnly)) {
        const QString text = FormatText(LoadResString(IDS_CANNOT_OPEN_FILE), {path});
        if (ShowMessageBox(text, MB_RETRYCANCEL | MB_ICONEXCLAMATION) != IDRETRY)
            return false;
    }
    // Summed apart from `sum`, which thus keeps its value when a read throws.
    uint32_t total = 0;
    char block[64 * 1024];
    for (;;) {
        const qint64 got = file.read(block, sizeof block);
        if (got < 0)
            throw ArchiveError(ArchiveError::ReadFailed, file.errorString());
        if (got == 0)
            break;
        total = AddToCheckSum(total, block, got);
    }
    sum = total;
    return true;
}

// A text ending in "\n" has an empty last part: "a\n" gives true and an empty line for n = 1,
// false for n = 2.
bool GetStringLine(const QString& text, QString& line, int n) {
    qsizetype start = 0;
    for (int i = 0; i < n; ++i) {
        const qsizetype found = text.indexOf(QLatin1Char('\n'), start);
        if (found < 0) {
            line.clear();
            return false;
        }
        start = found + 1;
    }
    const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
    line = text.mid(start, end < 0 ? -1 : end - start);
    return true;
}
