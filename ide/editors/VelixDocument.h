#pragma once
// The document of the source template: every source file, the output window
// and the analyzer's listings of a traced program. On top of the source
// document it keeps the per-line marks the analyzer sends, moves the
// project's bookmarks and breakpoints with their lines as lines come and go,
// compiles itself, and lets any thread ask its views to update.
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "editors/SourceDocument.h"
#include "res/CommandTable.h"

// Which marks a change of lines touches: the lines first .. last lost their
// start (marks on them go), and marks below last move by delta lines.
struct LineShift {
    int first = 0;
    int last = -1;
    int delta = 0;

    bool operator==(const LineShift& other) const {
        return first == other.first && last == other.last && delta == other.delta;
    }
};
// The shift of a replacement of `before` by `after`: a line whose start is
// kept is not affected.
LineShift ComputeLineShift(const TextRange& before, const TextRange& after);

class CVelixDocument : public CSourceDocument {
public:
    // What the document asks of the project and the tools; the project layer
    // installs these, and each may stay empty.
    struct Hooks {
        // The project's bookmarks and breakpoints of the document's file
        // follow a change of lines (only called with a project open).
        std::function<void(CVelixDocument& document, const LineShift& shift)> shiftProjectMarks;
        // Those marks as they stand for the saved text are kept before the
        // first change after a load or save, put back when the changes are
        // discarded, and forgotten when the document closes.
        std::function<void(CVelixDocument& document)> keepSavedMarks;
        std::function<void(CVelixDocument& document)> restoreSavedMarks;
        std::function<void(CVelixDocument& document)> forgetSavedMarks;
        std::function<bool()> isProjectOpen;
        // Whether a tool job or a debugger session keeps Compile off.
        std::function<bool()> toolsBusy;
        // The source document of the active document window, for the output
        // window's Compile; null when there is none.
        std::function<CVelixDocument*()> activeSourceDocument;
        // Saves what the compile needs, adds the file to the project and
        // starts the compiler.
        std::function<void(CVelixDocument& document)> compile;
        // The project entry index of a path: -1 none, 0 the project file.
        std::function<int(const QString& path)> findProjectEntry;
        // Adds the file to the project (index -1) or removes its entry.
        std::function<void(const QString& path, int index)> addOrRemove;
        // A source or table document closes (the recent-files entry).
        std::function<void(CSimpleDocument& document)> closing;
        // The percentage of a long load, save, comparison or edit of a
        // document (0 ends it); may throw OperationCancelled while the
        // document is in an open or a long edit, which may be cancelled.
        std::function<void(CSimpleDocument& document, int percent)> progress;

        // The analyzer's side of the analysis views: the texts or marks of
        // lines, the details of a fold head, the points of a jump from a
        // line, going to a place, and the jump information (its state 0 not
        // built, 1 being built, 2 built; its build; the standing answer to
        // the offer to build it, 0 ask, 1 never, 2 always).
        std::function<void(int first, int count, CVelixDocument& document, bool marks)> sendViewRange;
        std::function<void(int head, CVelixDocument& document)> sendViewLine;
        std::function<void(CVelixDocument& document, int line, int mark)> sendViewPosition;
        std::function<void(const QString& name, int line, int kind)> goToLocation;
        std::function<int()> jumpInfoState;
        std::function<void()> buildJumpInfo;
        std::function<int32_t*()> jumpInfoPreference;
    };
    static Hooks& GetHooks();

    CVelixDocument();
    ~CVelixDocument() override;

    // Posts the hint to the main window from another thread; on the
    // user-interface thread (or with no main window) the views update at once.
    void NotifyViews(int hint) override;
    void OnLinesChanged(const TextRange& before, const TextRange& after) override;
    void ReportProgress(int percent) override;

    // Analysis views (kinds of the analyzer views; 0 an ordinary document).
    int GetAnalysisKind() const { return analysisKind_; }
    // Makes the document an analysis view of the kind for the analysed file
    // `name`; nothing when it is one already.
    void EnterAnalysisView(int kind, const QString& name, int number);
    // A new document of the analyzer's gets its kind before any content.
    void SetAnalysisKind(int kind) { analysisKind_ = kind; }
    // Shows a remote listing of `lineCount` empty lines whose texts are
    // asked for as they are drawn; nothing changes when the number is the
    // one shown.
    void PrepareRemoteView(const QString& name, int lineCount, int number);
    // The texts of lines from an original line on, separated by CR LF; a
    // line keeps the text it received first.
    void SetRemoteLines(int firstOriginal, int count, const QString& text);
    // Asks for the texts and marks of the lines not known yet.
    void PrepareLines(int first, int count) override;
    // A call-stack listing (view kind 6) from the monitor's text.
    void LoadCallStackText(const QString& text);
    // The details of a fold head of a trace replace the placeholder after it.
    void SetOriginalLineText(int headOriginal, const QString& text);
    void OnFoldChanged(int head, bool expanded) override;
    // Whether the line has a jump (with `mark` 0 of any kind); with
    // `perform` the jump is made.
    bool ActivateLine(bool perform, int line, unsigned mark);
    // Offers to build the jump information for a source view, once.
    void OfferJumpInfoBuild();
    // The fold kind of a line (0 past the flags).
    int GetFoldKind(int line) const;
    // Whether the line carries a mark; with mark 0 the first one present in
    // the view kind's order is chosen and stored in `mark`.
    bool GetLineMark(int line, unsigned& mark) const;
    void ClearLineMarks();
    // The analyzer's marks of `count` lines from an original line on: one
    // decimal value per line, separated by blanks.
    // Answers the text after the values it took.
    QString SetLineMarksFromText(int firstOriginal, int count, const QString& text);
    // Per line: 0 unknown, 1 none (or asked for), mark bits + 1.
    const std::vector<uint16_t>& GetMarkWords() const { return markWords_; }
    void SetMarkWords(std::vector<uint16_t> words) { markWords_ = std::move(words); }
    bool WasJumpQuestionAsked() const { return jumpQuestionAsked_; }

    // Compile and Project Add/Remove.
    bool CanCompile() const;
    bool OnCommand(int id) override;
    bool UpdateCommand(int id, bool& enabled) const override;
    // The text of the Add/Remove item: "Add name", "Remove name" or
    // "Add/Remove"; `enabled` tells whether it acts.
    QString GetAddRemoveText(bool& enabled) const;

    // The document is about to close: the recent-files entry.
    void OnCloseDocument() override;
    void OnChangesDiscarded() override;

protected:
    void DeleteContents() override;

private:
    int analysisKind_ = 0;
    std::vector<uint16_t> markWords_;
    bool jumpQuestionAsked_ = false;
};
