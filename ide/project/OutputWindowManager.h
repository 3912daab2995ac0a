#pragma once
// The output window's text and its navigable messages: every report channel
// (builds, the configurator, find in files, the monitor, the debugger and the
// analyzers) appends lines here, and the error-log reader turns the tools'
// records into messages that lead back to source places. The window itself
// is an editor document that the shell feeds through the hooks.
#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "editors/FindInFiles.h"

// Errors and warnings counted by a build job.
struct BuildCounts {
    int32_t errors = 0;
    int32_t warnings = 0;
};

// One navigable message. Lines are 0-based; a first line 2 of -1 means the
// message has no second place.
struct ErrAttrib {
    int32_t firstOutputLine = 0;
    int32_t lastOutputLine = 0;
    QString file1;
    int32_t firstLine1 = 0;
    int32_t lastLine1 = 0;
    QString file2;
    int32_t firstLine2 = -1;
    int32_t lastLine2 = -1;
    int32_t analyzerMessage = 0;
    int32_t secondViewKind = 0;
    int32_t firstViewKind = 0;
};

// The texts of the Navigate toolbar's buttons.
struct NavigateBarTexts {
    QString previous;
    QString next;
    QString dependence;
    QString backward;
    QString forward;
};

class COutputWindowManager {
public:
    struct ErrPoint {
        QString file;  // the long full path
        int32_t line = 0;
    };

    // What the manager asks of the windows around it; each may stay empty.
    struct Hooks {
        // Finds or opens the output document and gives it the whole text;
        // false when no document could be opened.
        std::function<bool(const QString& text)> showOutputView;
        // Appends to the open output document, when there is one.
        std::function<void(const QString& text)> appendToDocument;
        // Tells every view that the marked lines changed.
        std::function<void()> marksChanged;
        std::function<void(const QString& file, int firstLine, int lastLine)> openSourceAt;
        std::function<void(const QString& text)> setStatusText;
        // The parts pane: a configurator part line, then the references resolved.
        std::function<void(const QString& line)> addPartLine;
        std::function<void()> resolvePartReferences;
        // An analyzer message's place, shown in the view of that kind.
        std::function<void(const QString& file, int line, int viewKind)> analyzerGoToLocation;
        // The newest points of the navigation history (empty when none).
        std::function<QString()> newestBackPoint;
        std::function<QString()> newestForwardPoint;
        std::function<void(const NavigateBarTexts& texts)> setNavigateBarTexts;
    };

    Hooks& GetHooks() { return hooks_; }

    void Reset(const QString& header);
    void ResetWithString(int id);
    // Appends the text as one or more lines (nothing for an empty one).
    void AppendText(const QString& text);
    void AppendString(int id);

    // Reads an error log into the window. Relative file names in records are
    // taken relative to `baseDirectory`. Part lines ('<') go to the parts
    // pane unless `compilerLog` is set. Nothing happens when the log cannot
    // be opened.
    void ReadLog(const QString& logPath, const QString& baseDirectory, BuildCounts& counts, bool compilerLog);

    void AddPoint(const QString& text, const QString& file, int line);
    // Lines that each lead to a place, appended at once (find in files).
    void AddPoints(const QList<FoundLine>& lines);
    void AddMessage(const ErrAttrib& message);
    void AddErrPoint(const QString& file, int line);
    bool GetErrPoint(int index, QString& file, int& line) const;
    int GetErrPointCount() const;
    void ClearPoints();

    void GoToPoint(int index, bool dependence);
    bool NextMessage();
    bool PreviousMessage();
    bool GoToDependence();
    int GetPointCount() const;
    bool HasPoints() const;
    bool CanGoToDependence() const;

    // Line i of the text without its break; empty past the end.
    QString GetOutputLine(int index) const;
    bool ShowOutputView();
    NavigateBarTexts GetNavigateBarTexts() const;
    void UpdateNavigateBar();

    QString GetText() const;
    int GetLineCount() const;
    int GetCurrentMessage() const;
    QList<ErrAttrib> GetMessages() const;

private:
    void PostNavigateBarUpdate() const;

    mutable std::mutex mutex_;  // the worker and the user-interface thread both write
    Hooks hooks_;
    QString text_;
    QList<ErrAttrib> messages_;
    QList<ErrPoint> markedLines_;
    int32_t lineCount_ = 0;
    int32_t currentMessage_ = -1;
    // The current message was made current by new messages and has not been
    // shown yet: Next shows it rather than the one after it.
    bool currentUnshown_ = false;
    // The status bar shows the text of the message gone to last.
    bool statusTextShown_ = false;
    mutable std::atomic<bool> navigateUpdatePosted_{false};
    int32_t lastDependenceMessage_ = -1;
};

COutputWindowManager& GetOutputWindowManager();

// Reads the tools' error log into the output window: OUTPUT.LOG in the
// output folder with a project open, in the current folder without one.
void ParseOutputLog(const QString& sourcePath, BuildCounts& counts, bool compilerLog);

// The head of an error-log record: '(' and two integers, then up to four more
// and the two quoted file names. With all six numbers the second place is the
// fourth one (0 for none); with fewer, the second integer is its line, as the
// tools' older heads had it. False when the head is no valid one.
struct LogRecordHead {
    int line1 = 0;  // 1-based
    int line2 = 0;  // 1-based; 0 = no second place
    QString file1;
    QString file2;
};
bool ParseLogRecordHead(const QString& line, LogRecordHead& head);
