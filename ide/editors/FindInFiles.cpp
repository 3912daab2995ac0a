/*
 * Runs a text search over a folder on its own thread and reports through the hooks. Start copies
 * the request out of the shared find state before the thread exists, so the search does not depend
 * on later changes to that state. Run then walks the folders, SearchFile collects matching lines
 * in pending_, and Flush hands them over in batches. The atomics cancel_ and running_ are the
 * signals between the threads: the loops poll the first, and Run clears the second as its last
 * step.
 */
#include "editors/FindInFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <system_error>

#include "editors/FindText.h"
#include "platform/CrashReport.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/TextEncoding.h"

namespace {

enum : int {
    IDS_CANNOT_OPEN_FILE = 213,
    IDS_CANCELED_BY_USER = 237,
};

// Lines listed are handed over in batches of this size at most.
constexpr int kBatchLines = 256;
// Progress is reported once a file has taken this long.
constexpr int kProgressAfterMs = 500;

// Qt's wildcard expressions are anchored at both ends, so two can be joined with '|' without
// grouping. For "read.*" the second one comes from "read", which lets the bare name match too;
// "*.*" likewise gains "*".
QRegularExpression MaskExpression(const QString& mask) {
    QString pattern = QRegularExpression::wildcardToRegularExpression(mask);
    if (mask.endsWith(QLatin1String(".*")))
        pattern += QLatin1Char('|') + QRegularExpression::wildcardToRegularExpression(mask.chopped(2));
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}

bool IsUtf16(unsigned codePage) { return codePage == CP_UTF16 || codePage == CP_UTF16_BE; }

}  // namespace

QStringList SplitMasks(const QString& text) {
    QStringList masks;
    for (const QString& part : text.split(QLatin1Char(';'))) {
        const QString mask = part.trimmed();
        if (!mask.isEmpty())
            masks.append(mask);
    }
    if (masks.isEmpty())
        masks.append(QStringLiteral("*.*"));
    return masks;
}

bool MatchesMask(const QString& name, const QString& mask) { return MaskExpression(mask).match(name).hasMatch(); }

CFindInFilesEngine& GetFindInFiles() {
    static CFindInFilesEngine engine;
    return engine;
}

CFindInFilesEngine::~CFindInFilesEngine() {
    // Cancelling first keeps the wait short, and the join is needed because destroying a joinable
    // std::thread ends the process.
    cancel_ = true;
    Wait();
}

void CFindInFilesEngine::Wait() {
    // A thread cannot join itself, so a hook that calls this from the search thread gets straight
    // back.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

bool CFindInFilesEngine::Start() {
    if (running_)
        return false;
    // The last search may have cleared running_ while its thread is still unjoined, and assigning
    // a new thread to a joinable one would end the process.
    Wait();
    const FindState& state = GetFindState();
    if (state.findHistory.isEmpty() || state.folderHistory.isEmpty() || state.maskHistory.isEmpty())
        return false;
    pattern_ = state.findHistory.first();
    folder_ = state.folderHistory.first();
    const QString maskText = state.maskHistory.first();
    if (pattern_.isEmpty() || folder_.isEmpty() || maskText.isEmpty())
        return false;
    // Paths are built by plain joining, so SearchFolder needs its folder to end in a slash; the
    // recursion adds one as well.
    if (!folder_.endsWith(QLatin1Char('/')))
        folder_ += QLatin1Char('/');
    masks_.clear();
    for (const QString& mask : SplitMasks(maskText))
        masks_.append(MaskExpression(mask));
    wholeWord_ = state.findOptions & FIND_WHOLE_WORD;
    matchCase_ = state.findOptions & FIND_MATCH_CASE;
    subfolders_ = state.findOptions & FIND_SUBFOLDERS;
    codePage_ = state.codePage;
    cancel_ = false;
    running_ = true;
    // Called before the thread starts, so the header comes ahead of any result.
    if (hooks_.reset)
        hooks_.reset(FormatText(QStringLiteral("Searching for '%s'..."), {pattern_}));
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        running_ = false;
        return false;
    }
    return true;
}

void CFindInFilesEngine::Run() {
    // A stack overflow of the search is reported like one of the interface.
    PrepareCrashStackForThread();
    pending_.clear();
    progress_ = 0;
    const int count = SearchFolder(folder_, subfolders_);
    Flush();
    SetProgress(0);
    if (hooks_.appendText) {
        hooks_.appendText(cancel_ ? LoadResString(IDS_CANCELED_BY_USER)
                                  : FormatText(QStringLiteral("%d occurrence(s) have been found."), {count}));
    }
    // Cleared only after the closing message has read it. running_ comes last because Start may go
    // ahead as soon as it is false.
    cancel_ = false;
    running_ = false;
}

int CFindInFilesEngine::SearchFolder(const QString& folder, bool subfolders) {
    // A folder that cannot be read (or vanished) lists nothing.
    const QDir dir(folder);
    const QStringList files = dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    int count = 0;
    for (const QRegularExpression& mask : masks_) {
        for (const QString& name : files) {
            if (cancel_)
                break;
            if (mask.match(name).hasMatch())
                count += SearchFile(folder + name);
        }
    }
    if (!subfolders)
        return count;
    // Links are left out, so one that points back to a parent folder cannot make the recursion
    // endless.
    const QStringList folders =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : folders) {
        if (cancel_)
            break;
        count += SearchFolder(folder + name + QLatin1Char('/'), true);
    }
    return count;
}

int CFindInFilesEngine::SearchFile(const QString& path) {
    QFile file;
    if (!OpenRegularFileForReading(file, path)) {
        Flush();
        if (hooks_.appendText)
            hooks_.appendText(FormatText(LoadResString(IDS_CANNOT_OPEN_FILE), {path}));
        return 0;
    }
    QElapsedTimer clock;
    clock.start();
    int count = 0;
    try {
        Archive archive(file, Archive::Load);
        // Text in an 8-bit code page holds no NUL; a file that does is no
        // text to list lines of.
        if (!IsUtf16(codePage_) && HasNulByte(archive.Peek(kBinaryProbeBytes)))
            return 0;
        // At least 1, so that the percentage never divides by zero. At position 300 of 1200 the
        // progress is 25.
        const qint64 length = std::max<qint64>(archive.GetLength(), 1);
        QString line;
        char lineEnd = 0;
        int bytes = 0;
        for (int number = 1; !cancel_ && ReadTextLine(archive, codePage_, line, lineEnd, bytes, 0); ++number) {
            if (clock.elapsed() > kProgressAfterMs)
                SetProgress(static_cast<int>(archive.GetPosition() * 100 / length));
            if (FindInLine(line, pattern_, 0, wholeWord_, matchCase_, false) < 0)
                continue;
            // Counts lines, not hits: a line holding the text twice adds one. The listed text
            // shows the 1-based number, while the place it leads to is 0-based.
            ++count;
            // "path(number):" and the line's text.
            pending_.append(
                {path + QLatin1Char('(') + QString::number(number) + QStringLiteral("):") + line, path, number - 1});
            if (pending_.size() >= kBatchLines)
                Flush();
        }
    } catch (const ArchiveError&) {
        // Lines found before the error are handed over first, so the message follows them in the
        // output; they also stay in the count.
        Flush();
        if (hooks_.appendText)
            hooks_.appendText(FormatText(QStringLiteral("Can not read file \"%s\""), {path}));
    }
    Flush();
    SetProgress(0);
    return count;
}

void CFindInFilesEngine::Flush() {
    if (pending_.isEmpty())
        return;
    if (hooks_.addPoints)
        hooks_.addPoints(pending_);
    pending_.clear();
}

void CFindInFilesEngine::SetProgress(int percent) {
    // Reports changes only, so calling this for every line read costs at most one hook call per
    // percent step.
    if (percent == progress_)
        return;
    progress_ = percent;
    if (hooks_.setProgress)
        hooks_.setProgress(percent);
}
