#pragma once
// Find in files: the files of a folder (and of its subfolders, when asked)
// whose names match one of the masks are read line by line in the chosen
// code page, and every line that holds the text is listed in the output
// window as a place that leads to the file and line. The search runs on a
// thread of its own, outside the tool runner; choosing the command again
// while it runs cancels it.
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <thread>

// One listed line: the text shown, and the file and 0-based line it leads to.
struct FoundLine {
    QString text;
    QString file;
    int line = 0;
};

class CFindInFilesEngine {
public:
    // Where the search reports; called from the search thread, so each must
    // be safe to call from there. Each may stay empty.
    struct Hooks {
        // A new listing begins with this line (the output window is reset).
        std::function<void(const QString& header)> reset;
        std::function<void(const QString& text)> appendText;
        // Result lines, in order, each leading to its place.
        std::function<void(const QList<FoundLine>& lines)> addPoints;
        std::function<void(int percent)> setProgress;
    };

    CFindInFilesEngine() = default;
    // A search still running is cancelled and waited for.
    ~CFindInFilesEngine();
    CFindInFilesEngine(const CFindInFilesEngine&) = delete;
    CFindInFilesEngine& operator=(const CFindInFilesEngine&) = delete;

    Hooks& GetHooks() { return hooks_; }
    bool IsRunning() const { return running_; }
    // Asks a running search to stop after the line it reads.
    void Cancel() { cancel_ = true; }
    // Takes the text, folder and masks from the first entries of the find
    // state's histories and its options, reports "Searching for '%s'..." and
    // starts the search thread. False (and nothing started) while a search
    // runs, when any of the three is empty, or when no thread can start.
    bool Start();
    // Waits until the search thread has ended.
    void Wait();

    // The search on the calling thread with what Start took; reports the
    // count or the cancellation at the end.
    void Run();
    // Searches one folder (with `subfolders` also those below it, not
    // following links to folders) and returns the number of lines found.
    int SearchFolder(const QString& folder, bool subfolders);

private:
    int SearchFile(const QString& path);
    void Flush();
    void SetProgress(int percent);

    Hooks hooks_;
    std::atomic<bool> running_{false};
    std::atomic<bool> cancel_{false};
    std::thread thread_;
    // What the search thread reads, set before it starts.
    QString pattern_;
    QString folder_;
    QList<QRegularExpression> masks_;
    bool wholeWord_ = false;
    bool matchCase_ = false;
    bool subfolders_ = false;
    unsigned codePage_ = 0;
    // The search thread's own.
    QList<FoundLine> pending_;
    int progress_ = 0;
};

// The one engine of the process.
CFindInFilesEngine& GetFindInFiles();

// The masks of a mask text: the parts between ';', empty ones dropped;
// none gives "*.*".
QStringList SplitMasks(const QString& text);
// Whether a file name matches a mask: '*' and '?' as wildcards, letters
// without regard to case, and a mask ending in ".*" also matches a name
// without any dot (so "*.*" matches every name).
bool MatchesMask(const QString& name, const QString& mask);
