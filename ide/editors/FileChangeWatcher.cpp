/*
 * Notices when files of open documents change on disk and tells the main window once the changes
 * have settled. The handler set by Install passes documents to Watch, which keeps the entries, and
 * Rearm then brings the paths of the system watcher in line with them. A change signal puts the
 * documents concerned into pending_ and restarts a timer, whose end posts one WM_FILE_CHANGED for
 * each. mutex_ guards entries_ and pending_ and is released before Rearm, which takes it itself.
 */
#include "editors/FileChangeWatcher.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>

#include "editors/SimpleDocument.h"
#include "platform/Messages.h"

namespace {

CFileChangeWatcher* installed = nullptr;

// How long a file must be quiet before its documents are told.
constexpr int kSettleMs = 150;

}  // namespace

CFileChangeWatcher::CFileChangeWatcher() {
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &CFileChangeWatcher::OnPathChanged);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &CFileChangeWatcher::OnPathChanged);
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &CFileChangeWatcher::PostPending);
}

// The installed handler holds a pointer to this object, so it must be taken out before the object
// goes.
CFileChangeWatcher::~CFileChangeWatcher() {
    if (installed == this)
        Uninstall();
}

void CFileChangeWatcher::Install() {
    installed = this;
    CSimpleDocument::SetWatchHandler([this](CSimpleDocument& document, bool on) { Watch(document, on); });
}

// The handler is removed only if it is this watcher's own, as a later Install may have replaced
// it. The entries are cleared in either case, and with none left Rearm drops every path.
void CFileChangeWatcher::Uninstall() {
    if (installed == this) {
        CSimpleDocument::SetWatchHandler({});
        installed = nullptr;
    }
    QMutexLocker lock(&mutex_);
    entries_.clear();
    pending_.clear();
    lock.unlock();
    Rearm();
}

void CFileChangeWatcher::Watch(CSimpleDocument& document, bool on) {
    {
        QMutexLocker lock(&mutex_);
        const auto found = std::find_if(entries_.begin(), entries_.end(),
                                        [&document](const Entry& entry) { return entry.document == &document; });
        // A repeated request keeps the path recorded first; a document whose path changes has to
        // leave the watch and enter it again.
        if (on && found != entries_.end())
            return;
        if (on) {
            const QFileInfo file(document.GetPathName());
            entries_.push_back({&document, file.absoluteFilePath(), file.absolutePath()});
        } else {
            // Without this, the timer could still post the pointer of a document that has been
            // closed.
            pending_.erase(std::remove(pending_.begin(), pending_.end(), &document), pending_.end());
            entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                          [&document](const Entry& entry) { return entry.document == &document; }),
                           entries_.end());
        }
    }
    Rearm();
}

bool CFileChangeWatcher::IsWatched(const CSimpleDocument& document) const {
    QMutexLocker lock(&mutex_);
    return std::any_of(entries_.begin(), entries_.end(),
                       [&document](const Entry& entry) { return entry.document == &document; });
}

int CFileChangeWatcher::GetWatchedCount() const {
    QMutexLocker lock(&mutex_);
    return static_cast<int>(entries_.size());
}

QStringList CFileChangeWatcher::GetWatchedPaths() const { return watcher_.files() + watcher_.directories(); }

// The set holds a folder once however many documents lie in it, so it stays watched until the last
// of them leaves.
void CFileChangeWatcher::Rearm() {
    QSet<QString> wanted;
    {
        QMutexLocker lock(&mutex_);
        for (const Entry& entry : entries_) {
            wanted.insert(entry.file);
            wanted.insert(entry.folder);
        }
    }
    const QStringList watchedFiles = watcher_.files();
    const QStringList watchedFolders = watcher_.directories();
    QStringList stale;
    for (const QString& path : watchedFiles + watchedFolders) {
        if (!wanted.contains(path))
            stale.append(path);
    }
    if (!stale.isEmpty())
        watcher_.removePaths(stale);
    // A file replaced by another, or missing for a moment, is watched again
    // as soon as it exists.
    QStringList missing;
    for (const QString& path : wanted) {
        // QFileSystemWatcher stops watching a file that is removed or renamed. The watch on its
        // folder then reports the file's return, and this call adds it again.
        if (!watchedFiles.contains(path) && !watchedFolders.contains(path) && QFileInfo::exists(path))
            missing.append(path);
    }
    if (!missing.isEmpty())
        watcher_.addPaths(missing);
}

void CFileChangeWatcher::OnPathChanged(const QString& path) {
    // A folder change may be any of its files; the document's check
    // compares contents and sorts out which one really changed.
    {
        QMutexLocker lock(&mutex_);
        for (const Entry& entry : entries_) {
            const bool touched = entry.file == path || entry.folder == path;
            if (touched && std::find(pending_.begin(), pending_.end(), entry.document) == pending_.end())
                pending_.push_back(entry.document);
        }
    }
    Rearm();
    // Starting a running timer begins its interval anew: signals at 0, 100 and 200 ms lead to a
    // single PostPending at about 350 ms.
    settle_.start();
}

void CFileChangeWatcher::PostPending() {
    std::vector<CSimpleDocument*> documents;
    {
        QMutexLocker lock(&mutex_);
        // The swap empties the list under the lock, so the posting can run without it and later
        // changes collect in a fresh list.
        documents.swap(pending_);
    }
    // A document that left the watch meanwhile is no longer pending; the
    // main window checks that the others are still open.
    for (CSimpleDocument* document : documents)
        PostToMainFrame(WM_FILE_CHANGED, reinterpret_cast<qintptr>(document), 0);
}
