#pragma once
// The modal Find, Replace and Find In Files dialogs. Each is made for one
// command and shares the process-wide find state (options, histories, the
// last replace text) with the others. Find and Replace search the source
// view they were opened over and stay open, moving away from each match
// they select; Find In Files closes with the search to run.
#include <QDialog>
#include <QPointer>

class CSourceEditView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

enum FindDialogControl : int {
    IDD_FIND = 205,
    IDD_REPLACE = 206,
    IDD_FIND_IN_FILES = 224,
    IDC_FIND_WHAT = 1127,
    IDC_FIND_NEXT = 1128,  // "Find" in find in files
    IDC_MARK_ALL = 1129,
    IDC_REPLACE_WITH = 1130,
    IDC_IN_FILES = 1131,
    IDC_SEARCH_UP = 1132,
    IDC_IN_FOLDER = 1133,
    IDC_WHOLE_WORD = 1134,
    IDC_MATCH_CASE = 1135,
    IDC_REPLACE = 1136,
    IDC_REPLACE_ALL = 1137,
    IDC_SUBFOLDERS = 1144,
    IDC_CHOOSE_FOLDER = 1145,
    IDC_ENCODE = 1192,
    IDC_DIALOG_CLOSE = 2,
};

// What the three dialogs share: the "Find what:" list with its history, the
// searched view, and moving out of the way of a match.
class CSourceFindDialog : public QDialog {
    Q_OBJECT

public:
    CSourceFindDialog(CSourceEditView* view, QWidget* parent);

    QString GetFindText() const;
    CSourceEditView* GetView() const { return view_; }
    // Moves the dialog up or down when its window covers a corner of the
    // match's rectangle (screen coordinates).
    void MoveAwayFrom(const QRect& found);

protected:
    // Fills "Find what:" with the history and shows the preset text, or the
    // newest history entry when the preset is empty.
    void FillFindWhat(const QString& preset);
    // Adds the text to the history and to the top of the list.
    static void AddToHistoryAndList(const QString& text, QStringList& history, QComboBox* list);
    // A search from the dialog: selects the next match and moves out of its
    // way, or says that nothing more was found.
    void ReportSearch(bool found);

    QComboBox* findWhat_;
    QPointer<CSourceEditView> view_;
};

class CFindDialog : public CSourceFindDialog {
    Q_OBJECT

public:
    CFindDialog(CSourceEditView* view, const QString& preset, QWidget* parent = nullptr);

    void FindNext();
    void MarkAll();

private:
    void StoreOptions();
    void UpdateButtons();

    QCheckBox* up_;
    QCheckBox* wholeWord_;
    QCheckBox* matchCase_;
    QPushButton* findNext_;
    QPushButton* markAll_;
};

class CReplaceDialog : public CSourceFindDialog {
    Q_OBJECT

public:
    CReplaceDialog(CSourceEditView* view, const QString& preset, QWidget* parent = nullptr);

    void FindNext();
    void Replace();
    void ReplaceAll();

private:
    // Takes the texts and options into the find state; false for an empty
    // text.
    bool StoreState();
    void UpdateButtons();

    QLineEdit* replaceWith_;
    QCheckBox* wholeWord_;
    QCheckBox* matchCase_;
    QPushButton* findNext_;
    QPushButton* replace_;
    QPushButton* replaceAll_;
};

class CFindInFilesDialog : public CSourceFindDialog {
    Q_OBJECT

public:
    CFindInFilesDialog(const QString& presetText, const QString& presetFolder, QWidget* parent = nullptr);

    void ChooseFolder();
    void accept() override;

private:
    void UpdateButtons();

    QComboBox* inFiles_;
    QComboBox* inFolder_;
    QComboBox* encode_;
    QCheckBox* wholeWord_;
    QCheckBox* subfolders_;
    QCheckBox* matchCase_;
    QPushButton* find_;
};

// The Find In Files command: cancels the running search, or asks what to
// search for (preset with a text and a folder) and starts the search.
void RunFindInFilesCommand(QWidget* parent, const QString& presetText, const QString& presetFolder);
