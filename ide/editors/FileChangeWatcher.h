#pragma once
// The watch for changes made to open documents' files by other programs. It
// watches each document's file and its folder, so that a file written in
// place and one replaced by another (written elsewhere and renamed over it,
// as many editors save) are both noticed, and keeps watching the new file
// after a replacement. Each change posts WM_FILE_CHANGED with the document
// to the main window, which lets the document check and react on the
// user-interface thread, once the file has been quiet for a moment. The
// environment's own saves take the document out
// of the watch while they write, and the check compares contents, so they
// never lead to a question.
#include <QFileSystemWatcher>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>

#include <vector>

class CSimpleDocument;

// The environment makes one on the user-interface thread and installs it.
class CFileChangeWatcher : public QObject {
    Q_OBJECT

public:
    CFileChangeWatcher();
    // Uninstalls itself when it is the installed one.
    ~CFileChangeWatcher() override;

    // Makes this watcher the one documents enter and leave (Watch).
    void Install();
    void Uninstall();

    // Enters or leaves a document; a document is in the list at most once.
    void Watch(CSimpleDocument& document, bool on);
    bool IsWatched(const CSimpleDocument& document) const;
    int GetWatchedCount() const;
    // The paths the platform watches now (files and folders).
    QStringList GetWatchedPaths() const;

private:
    struct Entry {
        CSimpleDocument* document;
        QString file;
        QString folder;
    };

    void OnPathChanged(const QString& path);
    // Posts the message for the documents whose files changed.
    void PostPending();
    // Watches every listed file and folder that exists and drops the paths
    // no document needs any more.
    void Rearm();

    mutable QMutex mutex_;  // the list may be asked about from any thread
    std::vector<Entry> entries_;
    QFileSystemWatcher watcher_;
    // A program writing a file in several steps is heard out before the
    // documents look at it.
    QTimer settle_;
    std::vector<CSimpleDocument*> pending_;
};
