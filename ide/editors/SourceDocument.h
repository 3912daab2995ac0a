#pragma once
// The document of a source text: its lines in a text store, an original line
// number and a flag byte per line (folding and the state of remote lines),
// the edit primitives the views and find and replace are built on, and the
// undo and redo lists through which every change of the text goes.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "editors/FileLines.h"
#include "editors/LexicalStateCache.h"
#include "editors/SimpleDocument.h"
#include "editors/TextRange.h"

// The flag byte of a line. Lines past the end of the flag array are plain
// and shown.
enum LineFlag : uint8_t {
    LINE_FOLD_KIND = 0x03,  // the fold kind below
    LINE_HIDDEN = 0x04,     // on every line of a collapsed fold, its head included
    LINE_REQUESTED = 0x08,  // text asked for from the analyzer
    LINE_FINAL = 0x10,      // inserted by editing, or received for a remote view
    LINE_PLACEHOLDER = 0x20,
};
enum FoldKind : uint8_t { FOLD_NONE = 0, FOLD_HEAD = 1, FOLD_MEMBER = 2, FOLD_LAST_MEMBER = 3 };

// What an undo step did; the names are the lines of string 179. Kind 0
// continues the step of the record before it.
enum EditKind : int {
    EDIT_CONTINUE = 0,
    EDIT_TYPING = 1,
    EDIT_DELETE = 2,
    EDIT_DRAG_AND_DROP = 3,
    EDIT_CUT = 4,
    EDIT_PASTE = 5,
    EDIT_REPLACE = 6,
    EDIT_UPPERCASE = 7,
    EDIT_LOWERCASE = 8,
    EDIT_FORMAT = 9,
    EDIT_TRANSPOSE = 10,
    EDIT_COMPLETE_WORD = 11,
};

// Where the saved text lies relative to a record.
enum SavedMark : int {
    SAVED_NONE = 0,
    SAVED_BEFORE = 1,  // the state before the record is the saved one
    SAVED_AFTER = 2,   // the state after it is
};

class ProgressMeter;

// The places of a Replace All, kept in one record: each place's line and
// column (in text order) and the texts there, as indexes into a table that
// holds each distinct text once, so that a place costs sixteen bytes.
struct ReplacedPlaces {
    struct Place {
        int line;
        int column;
        int text;     // the text at the place now
        int oldText;  // the text that applying the record puts back
    };
    std::vector<Place> places;
    std::vector<QString> texts;
};

// One recorded change. Applying it puts oldText back in place of newText and
// then exchanges the halves, so that it describes the opposite change.
struct UndoRecord {
    QString oldText;     // the text that applying the record puts back
    TextRange oldRange;  // the range that oldText occupied
    QString newText;     // the text that replaced oldText
    TextRange newRange;  // the range that newText occupies now
    int kind = EDIT_CONTINUE;
    int savedMark = SAVED_NONE;
    // A Replace All's places, applied all at once; the texts and ranges
    // above then describe the first place. Null for any other change.
    std::shared_ptr<ReplacedPlaces> places;
};

class CSourceDocument : public CSimpleDocument {
public:
    CSourceDocument();
    ~CSourceDocument() override;

    // With DOCTYPE_AUTO the type comes from the path (or the title); the
    // output window's type makes the document read-only UTF-8 "Output".
    int SetDocType(int type) override;
    // Whether the file differs from the text, line by line.
    bool HasChangedOnDisk() override;
    virtual void UpdateFrameIcon();
    // Makes sure the lines are there before they are read.
    virtual void PrepareLines(int /*first*/, int /*count*/) {}
    virtual void OnFoldChanged(int /*headLine*/, bool /*expanded*/) {}
    virtual void NotifyViews(int hint) { UpdateAllViews(nullptr, hint); }
    // Lines were inserted or removed: `before` was replaced by `after`.
    virtual void OnLinesChanged(const TextRange& /*before*/, const TextRange& /*after*/) {}

    // The text.
    int GetLineCount() const { return lines_.GetLineCount(); }
    QString GetLineText(int line);
    // All lines joined by CR LF.
    QString GetText() const;
    // The text of a range, lines joined by CR LF; a column block gives the
    // same screen columns of every line.
    QString GetRangeText(const TextRange& range);
    // The edit primitive without undo: replaces the range (CR LF in the text
    // breaks lines); `result` receives the range of the new text.
    void ReplaceRange(const TextRange& range, const QString& text, TextRange& result);
    // The character index at a display column: within a tab the nearer
    // boundary; past the end the length (with `extend`, plus the missing
    // columns).
    int CharIndexAtColumn(int line, int column, bool extend) const;
    bool IsInRange(const TextRange& range, int line, int column) const;
    int GetWidestLineWidth() { return lines_.GetWidestLineWidth(); }
    // The lexical state of the colouring that a line starts in (0 for types
    // that carry none); kept between calls and recomputed after edits only
    // as far as the states change.
    int GetLexState(int line);
    // The colouring starts again from the first line (the text or the lines
    // that hold text changed other than by an edit).
    void ResetLexStates();
    const LexicalStateCache& GetLexStateCache() const { return lexStates_; }
    const CFileLines& GetLines() const { return lines_; }
    // Replaces the whole text without undo; the document is unmodified after.
    void SetText(const QString& text);
    // Appends at the end as one undoable edit of the kind; views at the end
    // keep following it.
    void AppendText(const QString& text, int kind);

    // Original line numbers and line flags (empty for ordinary documents).
    const std::vector<int>& GetOriginalLines() const { return originalLines_; }
    void SetOriginalLines(std::vector<int> originalLines) { originalLines_ = std::move(originalLines); }
    const std::vector<uint8_t>& GetLineFlags() const { return lineFlags_; }
    void SetLineFlags(std::vector<uint8_t> lineFlags);
    // The line whose original number is given, or -1.
    int FindLineByOriginal(int originalLine) const;

    // Folding: the lines a view shows.
    bool IsLineShown(int line) const;
    int GetShownLineCount();
    // The line reached after passing |delta| shown lines in delta's direction
    // (-1 or the line count when the text ends first).
    int StepShownLines(int line, int delta) const;
    // Lines, hidden ones included, up to and including the n-th shown line.
    int GetLinesForShown(int n) const;
    // Shown lines before a minus shown lines before b.
    int GetShownDelta(int a, int b) const;
    void SetFoldExpanded(int line, bool expand);

    int GetRemoteNumber() const { return remoteNumber_; }
    void SetRemoteNumber(int number) { remoteNumber_ = number; }
    const QString& GetViewName() const { return viewName_; }
    void SetViewName(const QString& name) { viewName_ = name; }
    DocumentView* GetDragSourceView() const { return dragSourceView_; }
    void SetDragSourceView(DocumentView* view) { dragSourceView_ = view; }

    // Undo and redo. Every change of the text a user can take back goes
    // through Edit.
    void Edit(const TextRange& range, const QString& text, int kind);
    // Replaces every occurrence of the pattern, from the start of the text
    // to its end, as one undoable step of kind Replace; after each
    // replacement the search goes on after the inserted text, which holds no
    // line break. A long edit: it reports its progress, and a cancel leaves
    // the text as it was. Returns the number replaced, or -1 when cancelled.
    int ReplaceAll(const QString& pattern, const QString& replacement, bool wholeWord, bool matchCase);
    // Takes back up to `steps` steps; the view, when given, gets the caret.
    // Undo and redo are long edits too: a cancel leaves the text as it was.
    void Undo(int steps, DocumentView* view = nullptr);
    void Redo(int steps, DocumentView* view = nullptr);
    bool CanUndo() const;
    bool CanRedo() const;
    // Appends the kinds of the steps, top first.
    void GetUndoKinds(std::vector<int>& kinds) const { AppendStepKinds(undo_, kinds); }
    void GetRedoKinds(std::vector<int>& kinds) const { AppendStepKinds(redo_, kinds); }
    // The record an edit, undo or redo applied last, or null.
    const UndoRecord* GetLastApplied() const;
    // A copy becomes the top of the undo list; the redo list is dropped.
    void PushUndo(const UndoRecord& record);
    // The text word completion started from.
    const QString& GetCompletionPrefix() const { return completionPrefix_; }
    // The lists, oldest first.
    const std::vector<UndoRecord>& GetUndoList() const { return undo_; }
    const std::vector<UndoRecord>& GetRedoList() const { return redo_; }

    bool UpdateCommand(int id, bool& enabled) const override;
    // A file with a NUL byte near its start is binary: it is shown read-only
    // (with a warning when it is opened), and a copy of it gets its bytes.
    bool OnOpenDocument(const QString& path, int encoding = ENCODING_AUTO) override;
    bool IsBinary() const { return binary_; }

protected:
    void DeleteContents() override;
    void Serialize(Archive& archive) override;
    void OnDocumentSaved(bool copy) override;
    QString GetDefaultExtension() const override { return QStringLiteral(".hop"); }

private:
    enum class Applied { None, UndoTop, RedoTop };

    // The range with its lines in the text, its ends in order and its
    // columns within their lines.
    TextRange ClampRange(const TextRange& range) const;
    void EditBlock(const TextRange& range, const QString& text, int kind, int savedMark);
    void RecordAndApply(const TextRange& range, const QString& text, int kind, int savedMark);
    // Applies the top of `from` and makes it the top of `to`; true when it
    // starts a step (has a kind). A Replace All's record reports to the
    // meter, when given, as `done` of `total` places and more; when the user
    // cancels, it is left applied as before and where it was.
    bool ApplyTopRecord(std::vector<UndoRecord>& from, std::vector<UndoRecord>& to, ProgressMeter* meter = nullptr,
                        qint64 done = 0, qint64 total = 0);
    // Applies the top `count` records of `from` onto `to` as the long edit of
    // the command; false, with everything as before, when it was cancelled.
    bool MoveRecords(std::vector<UndoRecord>& from, std::vector<UndoRecord>& to, size_t count, const QString& command);
    void ApplyPlaces(ReplacedPlaces& record, ProgressMeter* meter, qint64 done, qint64 total);
    // Applies the places of one line from `first` on; returns the index of
    // the first place of a later line.
    size_t ApplyPlacesOfLine(ReplacedPlaces& record, size_t first);
    // The record's texts and ranges after its first place.
    static void DescribeFirstPlace(UndoRecord& record);
    // Lines changed in place by a long edit are told to the colouring in one
    // stretch, before the window may paint them.
    void MarkLineChanged(int line);
    void FlushChangedLines();
    void AfterUndoRedo(DocumentView* view);
    void RepairFoldAfter(int line);
    void ResetText();
    // The file layout a save writes: a document saved in another encoding
    // than it was loaded in writes the byte-order mark like a new text.
    TextFileLayout GetSaveLayout() const;
    static void AppendStepKinds(const std::vector<UndoRecord>& list, std::vector<int>& kinds);

    std::vector<int> originalLines_;
    std::vector<uint8_t> lineFlags_;
    int shownCount_ = -1;
    int remoteNumber_ = -1;
    CFileLines lines_;
    LexicalStateCache lexStates_;
    QString lexBuffer_;
    // Oldest first; the back is the top, the record to apply next.
    std::vector<UndoRecord> undo_;
    std::vector<UndoRecord> redo_;
    Applied lastApplied_ = Applied::None;
    int changedFirst_ = -1;  // the stretch of lines a long edit changed and
    int changedLast_ = -1;   // has not told the colouring yet
    QString lineBuffer_;     // a long edit's line under change
    QString completionPrefix_;
    QString viewName_;
    DocumentView* dragSourceView_ = nullptr;
    int layoutEncoding_ = ENCODING_UTF8;  // the encoding the store's layout came with
    bool binary_ = false;
    QByteArray rawBytes_;  // a binary file's bytes
};
