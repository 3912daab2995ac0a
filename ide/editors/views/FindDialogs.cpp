/*
 * Builds the Find, Replace and Find In Files dialogs and carries out their buttons. Their settings
 * live in the shared FindState: a constructor fills the controls from it, and a command writes
 * them back before it searches, so the next dialog opens with the last values. Find and Replace
 * act at once on the editor of their view and report through ReportSearch(), which moves the
 * dialog off the match or tells that the end was passed. Find In Files has no view; it only stores
 * its request, and RunFindInFilesCommand() starts the engine after OK.
 */
#include "editors/views/FindDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "editors/FindInFiles.h"
#include "editors/FindText.h"
#include "editors/SourceDocument.h"
#include "editors/views/SourceEditView.h"
#include "platform/Resources.h"
#include "platform/TextEncoding.h"
#include "platform/views/DialogControls.h"
#include "platform/views/FolderChooser.h"

namespace {

enum : int { IDS_ENCODING_NAMES = 326 };

// The distance kept between the dialog and the found text when the dialog moves away.
constexpr int kMoveAwayGap = 5;
// The encodings the search can read files in: ANSI to UTF-16 big-endian.
constexpr int kEncodingCount = 7;

// The option bit when the box is checked.
unsigned Bit(bool checked, unsigned bit) { return checked ? bit : 0u; }

// NoInsert keeps Qt from adding typed text by itself when Enter is pressed; entries are added by
// AddToHistoryAndList(), which also keeps the order and drops repeats. The list holds a copy of
// the history, so later changes must be made to both.
QComboBox* HistoryList(QWidget* parent, int id, const QStringList& history) {
    auto* list = Tagged(new QComboBox(parent), id);
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->setMinimumContentsLength(30);
    list->addItems(history);
    return list;
}

// The buttons down the right side, the default one first.
QVBoxLayout* ButtonColumn(std::initializer_list<QPushButton*> buttons) {
    // The column has no parent here; the dialog's layout takes ownership when it is added. The
    // stretch keeps the buttons at the top.
    auto* column = new QVBoxLayout;
    for (QPushButton* button : buttons)
        column->addWidget(button);
    column->addStretch();
    return column;
}

}  // namespace

// ---- Shared ------------------------------------------------------------------

CSourceFindDialog::CSourceFindDialog(CSourceEditView* view, QWidget* parent)
    : QDialog(parent), findWhat_(HistoryList(this, IDC_FIND_WHAT, GetFindState().findHistory)), view_(view) {}

QString CSourceFindDialog::GetFindText() const { return findWhat_->currentText(); }

// The preset wins over the latest search, and with neither the field is empty. The text is
// selected so that typing replaces it.
void CSourceFindDialog::FillFindWhat(const QString& preset) {
    const QStringList& history = GetFindState().findHistory;
    const QString text = !preset.isEmpty() ? preset : history.isEmpty() ? QString() : history.first();
    findWhat_->setEditText(text);
    findWhat_->lineEdit()->selectAll();
    findWhat_->setFocus();
}

// Updates the stored history and the visible list together. Text that is empty or already the
// first entry leaves the list alone. For example, "foo" put into the list a, Foo, b gives foo, a,
// Foo, b, and then foo, a, b once the entry differing only in case is removed.
void CSourceFindDialog::AddToHistoryAndList(const QString& text, QStringList& history, QComboBox* list) {
    AddToHistory(text, history);
    if (text.isEmpty() || (list->count() > 0 && list->itemText(0) == text))
        return;
    // The list drops its first later entry that equals the text in any case.
    list->insertItem(0, text);
    // The search starts at 1 to spare the entry just inserted. One removal is enough while each
    // call keeps the list free of repeats.
    for (int i = 1; i < list->count(); ++i) {
        if (list->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
            list->removeItem(i);
            break;
        }
    }
    // Inserting and removing entries can shift the current one and change the edit field, so both
    // are set again.
    list->setCurrentIndex(0);
    list->setEditText(text);
}

// Moves the dialog up or down, never sideways, and only when a corner of the found text lies under
// its frame. An empty rectangle moves nothing.
void CSourceFindDialog::MoveAwayFrom(const QRect& found) {
    const QRect frame = frameGeometry();
    if (found.isEmpty() || !(frame.contains(found.topLeft()) || frame.contains(found.topRight()) ||
                             frame.contains(found.bottomLeft()) || frame.contains(found.bottomRight())))
        return;
    const QScreen* shown = screen();
    const int screenHeight = shown ? shown->geometry().height() : 0;
    const int spaceBelow = screenHeight - found.bottom();
    int top = found.bottom() + kMoveAwayGap;
    // The side with more room is taken. On a screen 1080 high, text from 280 to 300 has 780 below,
    // so the dialog's top goes to 305. Text from 800 to 820 has only 260 below, so a dialog 200
    // high goes to 800 - 5 - 200 = 595.
    if (spaceBelow < found.top())
        top = found.top() - kMoveAwayGap - frame.height();
    // The difference between the wanted and the present top of the frame is added to the position,
    // and x stays.
    move(x(), y() + top - frame.top());
}

// The match is the view's selection after a successful search, so its rectangle on the screen is
// what the dialog must not cover.
void CSourceFindDialog::ReportSearch(bool found) {
    if (found && view_)
        MoveAwayFrom(view_->GetSelectionScreenRect());
    else
        ReportPassedEnd();
}

// ---- Find --------------------------------------------------------------------

CFindDialog::CFindDialog(CSourceEditView* view, const QString& preset, QWidget* parent)
    : CSourceFindDialog(view, parent) {
    setWindowTitle(QStringLiteral("Find"));
    TagControl(this, IDD_FIND);
    up_ = Tagged(new QCheckBox(QStringLiteral("&Search up"), this), IDC_SEARCH_UP);
    wholeWord_ = Tagged(new QCheckBox(QStringLiteral("Match &whole word only"), this), IDC_WHOLE_WORD);
    matchCase_ = Tagged(new QCheckBox(QStringLiteral("Match &case"), this), IDC_MATCH_CASE);
    findNext_ = Tagged(new QPushButton(QStringLiteral("&Find Next"), this), IDC_FIND_NEXT);
    markAll_ = Tagged(new QPushButton(QStringLiteral("&Mark All"), this), IDC_MARK_ALL);
    auto* close = Tagged(new QPushButton(QStringLiteral("Close"), this), IDC_DIALOG_CLOSE);
    // Enter in the dialog presses the default button, so it searches on.
    findNext_->setDefault(true);

    auto* label = new QLabel(QStringLiteral("Fi&nd what:"), this);
    label->setBuddy(findWhat_);
    auto* fields = new QGridLayout;
    fields->addWidget(label, 0, 0);
    fields->addWidget(findWhat_, 0, 1);
    fields->addWidget(wholeWord_, 1, 0, 1, 2);
    fields->addWidget(matchCase_, 2, 0, 1, 2);
    fields->addWidget(up_, 3, 0, 1, 2);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(ButtonColumn({findNext_, markAll_, close}));

    // The boxes show the options of the last search. These bits are shared with Find In Files, so
    // whole word and case carry over between the two dialogs.
    const unsigned options = GetFindState().findOptions;
    up_->setChecked(options & FIND_UP);
    wholeWord_->setChecked(options & FIND_WHOLE_WORD);
    matchCase_->setChecked(options & FIND_MATCH_CASE);
    connect(findWhat_, &QComboBox::editTextChanged, this, &CFindDialog::UpdateButtons);
    connect(findNext_, &QPushButton::clicked, this, &CFindDialog::FindNext);
    connect(markAll_, &QPushButton::clicked, this, &CFindDialog::MarkAll);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    FillFindWhat(preset);
    // The field may already hold the text that FillFindWhat() sets, and then no change signal
    // comes, so the buttons get their first state here.
    UpdateButtons();
}

void CFindDialog::UpdateButtons() {
    const bool text = !GetFindText().isEmpty();
    findNext_->setEnabled(text);
    // Marking needs more than a text: there must be a view, and it must allow bookmarks at
    // present.
    markAll_->setEnabled(text && view_ && view_->CanToggleBookmark());
}

// Saves the search for this dialog's next opening and for repeating it from outside. It runs
// before the search, so a text that is not found gets into the history too.
void CFindDialog::StoreOptions() {
    FindState& state = GetFindState();
    AddToHistoryAndList(GetFindText(), state.findHistory, findWhat_);
    // The three bits are cleared first, because OR alone could not switch off a box that was
    // unchecked. The other bits in the same word, such as FIND_SUBFOLDERS and the Replace options,
    // keep their values.
    state.findOptions &= ~(FIND_UP | FIND_WHOLE_WORD | FIND_MATCH_CASE);
    state.findOptions |= Bit(up_->isChecked(), FIND_UP) | Bit(wholeWord_->isChecked(), FIND_WHOLE_WORD) |
                         Bit(matchCase_->isChecked(), FIND_MATCH_CASE);
    state.lastFindMode = FIND_MODE_FIND;
}

// The text is tested again although the button is disabled without it, and the view is tested only
// here, since UpdateButtons() does not consider it for this button.
void CFindDialog::FindNext() {
    const QString text = GetFindText();
    if (text.isEmpty() || !view_)
        return;
    StoreOptions();
    ReportSearch(
        view_->GetEditor().FindNext(text, up_->isChecked(), wholeWord_->isChecked(), matchCase_->isChecked(), false));
}

// Repeats the conditions of UpdateButtons(), because the view's answer can change after the last
// edit of the text. The search direction has no part in it: the lines come from the whole document
// and go to the view as one set.
void CFindDialog::MarkAll() {
    const QString text = GetFindText();
    if (text.isEmpty() || !view_ || !view_->CanToggleBookmark())
        return;
    StoreOptions();
    view_->SetBookmarks(FindLinesHolding(view_->GetDocument(), text, wholeWord_->isChecked(), matchCase_->isChecked()));
}

// ---- Replace -----------------------------------------------------------------

CReplaceDialog::CReplaceDialog(CSourceEditView* view, const QString& preset, QWidget* parent)
    : CSourceFindDialog(view, parent) {
    setWindowTitle(QStringLiteral("Replace"));
    TagControl(this, IDD_REPLACE);
    // The replacement is a plain field without a list; only its last text is kept.
    replaceWith_ = Tagged(new QLineEdit(GetFindState().replaceText, this), IDC_REPLACE_WITH);
    wholeWord_ = Tagged(new QCheckBox(QStringLiteral("Match &whole word only"), this), IDC_WHOLE_WORD);
    matchCase_ = Tagged(new QCheckBox(QStringLiteral("Match &case"), this), IDC_MATCH_CASE);
    findNext_ = Tagged(new QPushButton(QStringLiteral("&Find Next"), this), IDC_FIND_NEXT);
    replace_ = Tagged(new QPushButton(QStringLiteral("&Replace"), this), IDC_REPLACE);
    replaceAll_ = Tagged(new QPushButton(QStringLiteral("Replace &All"), this), IDC_REPLACE_ALL);
    auto* close = Tagged(new QPushButton(QStringLiteral("Close"), this), IDC_DIALOG_CLOSE);
    findNext_->setDefault(true);

    auto* findLabel = new QLabel(QStringLiteral("Fi&nd what:"), this);
    findLabel->setBuddy(findWhat_);
    auto* replaceLabel = new QLabel(QStringLiteral("Re&place with:"), this);
    replaceLabel->setBuddy(replaceWith_);
    auto* fields = new QGridLayout;
    fields->addWidget(findLabel, 0, 0);
    fields->addWidget(findWhat_, 0, 1);
    fields->addWidget(replaceLabel, 1, 0);
    fields->addWidget(replaceWith_, 1, 1);
    fields->addWidget(wholeWord_, 2, 0, 1, 2);
    fields->addWidget(matchCase_, 3, 0, 1, 2);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(ButtonColumn({findNext_, replace_, replaceAll_, close}));

    // Replace has its own bits for whole word and case, so changing them here does not alter the
    // boxes of the Find dialog.
    const unsigned options = GetFindState().findOptions;
    wholeWord_->setChecked(options & REPLACE_WHOLE_WORD);
    matchCase_->setChecked(options & REPLACE_MATCH_CASE);
    connect(findWhat_, &QComboBox::editTextChanged, this, &CReplaceDialog::UpdateButtons);
    connect(findNext_, &QPushButton::clicked, this, &CReplaceDialog::FindNext);
    connect(replace_, &QPushButton::clicked, this, &CReplaceDialog::Replace);
    connect(replaceAll_, &QPushButton::clicked, this, &CReplaceDialog::ReplaceAll);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    FillFindWhat(preset);
    UpdateButtons();
}

// Only the text to find is required. An empty replacement is valid and replaces a match with
// nothing.
void CReplaceDialog::UpdateButtons() {
    const bool text = !GetFindText().isEmpty();
    for (QPushButton* button : {findNext_, replace_, replaceAll_})
        button->setEnabled(text);
}

// The common first step of the three commands. False means that there is no text or no view;
// nothing has been stored then, and the caller must stop, as it uses view_ without a test of its
// own.
bool CReplaceDialog::StoreState() {
    const QString text = GetFindText();
    if (text.isEmpty() || !view_)
        return false;
    FindState& state = GetFindState();
    AddToHistoryAndList(text, state.findHistory, findWhat_);
    // The field's last text is what Find Next (F3) replaces with.
    state.replaceText = replaceWith_->text();
    state.findOptions &= ~(REPLACE_WHOLE_WORD | REPLACE_MATCH_CASE);
    state.findOptions |=
        Bit(wholeWord_->isChecked(), REPLACE_WHOLE_WORD) | Bit(matchCase_->isChecked(), REPLACE_MATCH_CASE);
    // Records that the last command was a replace, where the Find dialog records a find.
    state.lastFindMode = FIND_MODE_REPLACE;
    return true;
}

// The first false is the direction: this dialog has no box for searching up and goes forward.
void CReplaceDialog::FindNext() {
    if (!StoreState())
        return;
    ReportSearch(
        view_->GetEditor().FindNext(GetFindText(), false, wholeWord_->isChecked(), matchCase_->isChecked(), false));
}

// The result tells whether a next match was found, so after the last match is replaced the dialog
// reports the passed end.
void CReplaceDialog::Replace() {
    if (!StoreState())
        return;
    ReportSearch(view_->GetEditor().ReplaceAndFindNext(GetFindText(), replaceWith_->text(), wholeWord_->isChecked(),
                                                       matchCase_->isChecked()));
}

// A result of 0 or more is a completed run, so the end is reported even when nothing was replaced;
// a negative result is a cancelled one.
void CReplaceDialog::ReplaceAll() {
    if (!StoreState())
        return;
    // A cancelled run leaves the text as it was, and says nothing more.
    if (view_->GetEditor().ReplaceAll(GetFindText(), replaceWith_->text(), wholeWord_->isChecked(),
                                      matchCase_->isChecked()) >= 0)
        ReportPassedEnd();
}

// ---- Find in files -----------------------------------------------------------

CFindInFilesDialog::CFindInFilesDialog(const QString& presetText, const QString& presetFolder, QWidget* parent)
    : CSourceFindDialog(nullptr, parent) {
    FindState& state = GetFindState();
    // The default masks are set only while the history is empty. They also guarantee that it has a
    // first entry, which the mask field takes below without a test.
    if (state.maskHistory.isEmpty()) {
        state.maskHistory = {QStringLiteral("*.hop;*.hin"),
                             QStringLiteral("*.c;*.cc;*.cpp;*.h"),
                             QStringLiteral("*.for;*.f;*.fmp;*.qts"),
                             QStringLiteral("*.ref"),
                             QStringLiteral("*.txt"),
                             QStringLiteral("*.*")};
    }
    // Folders are compared without regard to case, so a second spelling of the same folder adds no
    // entry. A known folder keeps its place in the history.
    const bool known = std::any_of(state.folderHistory.begin(), state.folderHistory.end(), [&](const QString& folder) {
        return folder.compare(presetFolder, Qt::CaseInsensitive) == 0;
    });
    // This has to happen before the folder list is created, because the list copies the history.
    if (!presetFolder.isEmpty() && !known)
        state.folderHistory.prepend(presetFolder);

    setWindowTitle(QStringLiteral("Find In Files"));
    TagControl(this, IDD_FIND_IN_FILES);
    inFiles_ = HistoryList(this, IDC_IN_FILES, state.maskHistory);
    inFolder_ = HistoryList(this, IDC_IN_FOLDER, state.folderHistory);
    auto* choose = Tagged(new QPushButton(QStringLiteral("..."), this), IDC_CHOOSE_FOLDER);
    encode_ = Tagged(new QComboBox(this), IDC_ENCODE);
    wholeWord_ = Tagged(new QCheckBox(QStringLiteral("Match &whole word only"), this), IDC_WHOLE_WORD);
    subfolders_ = Tagged(new QCheckBox(QStringLiteral("Look in &subfolders"), this), IDC_SUBFOLDERS);
    matchCase_ = Tagged(new QCheckBox(QStringLiteral("Match &case"), this), IDC_MATCH_CASE);
    find_ = Tagged(new QPushButton(QStringLiteral("&Find"), this), IDC_FIND_NEXT);
    auto* close = Tagged(new QPushButton(QStringLiteral("Close"), this), IDC_DIALOG_CLOSE);
    find_->setDefault(true);

    // Each caption gets its field as buddy, so that the underlined letter moves the focus there.
    const auto labelled = [this](const char* text, QWidget* buddy) {
        auto* label = new QLabel(QString::fromLatin1(text), this);
        label->setBuddy(buddy);
        return label;
    };
    auto* fields = new QGridLayout;
    fields->addWidget(labelled("Fi&nd what:", findWhat_), 0, 0);
    fields->addWidget(findWhat_, 0, 1, 1, 2);
    fields->addWidget(labelled("In files/file &types:", inFiles_), 1, 0);
    fields->addWidget(inFiles_, 1, 1, 1, 2);
    fields->addWidget(labelled("In f&older:", inFolder_), 2, 0);
    fields->addWidget(inFolder_, 2, 1);
    fields->addWidget(choose, 2, 2);
    fields->addWidget(labelled("&Encoding:", encode_), 3, 0);
    fields->addWidget(encode_, 3, 1, 1, 2);
    fields->addWidget(wholeWord_, 4, 0, 1, 3);
    fields->addWidget(matchCase_, 5, 0, 1, 3);
    fields->addWidget(subfolders_, 6, 0, 1, 3);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(ButtonColumn({find_, close}));

    // Entries are added in the order of the encodings, so that a list position equals an encoding
    // number; accept() relies on this. The names are read one line further on because their first
    // line stands for "Auto", which this list does not offer. If no encoding has the stored code
    // page, the first entry stays selected.
    for (int encoding = ENCODING_ANSI; encoding < kEncodingCount; ++encoding) {
        encode_->addItem(LoadStringLine(IDS_ENCODING_NAMES, encoding + 1));
        if (CodePageFromEncoding(encoding) == state.codePage)
            encode_->setCurrentIndex(encoding);
    }
    wholeWord_->setChecked(state.findOptions & FIND_WHOLE_WORD);
    matchCase_->setChecked(state.findOptions & FIND_MATCH_CASE);
    subfolders_->setChecked(state.findOptions & FIND_SUBFOLDERS);
    // The folder history can be empty when no folder was given, and the field then starts empty.
    inFolder_->setEditText(state.folderHistory.isEmpty() ? QString() : state.folderHistory.first());
    inFiles_->setEditText(state.maskHistory.first());
    for (QComboBox* list : {findWhat_, inFiles_, inFolder_})
        connect(list, &QComboBox::editTextChanged, this, &CFindInFilesDialog::UpdateButtons);
    connect(choose, &QPushButton::clicked, this, &CFindInFilesDialog::ChooseFolder);
    connect(find_, &QPushButton::clicked, this, &CFindInFilesDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // This also puts the focus on the text field, so it has to come before the tests below, which
    // may move the focus elsewhere.
    FillFindWhat(presetText);
    // The first of folder and masks that is empty wants typing first.
    if (inFolder_->currentText().isEmpty())
        inFolder_->setFocus();
    else if (inFiles_->currentText().isEmpty())
        inFiles_->setFocus();
    UpdateButtons();
}

// Text, folder and masks are all needed. accept() uses the resulting state of the button as its
// own test.
void CFindInFilesDialog::UpdateButtons() {
    find_->setEnabled(!GetFindText().isEmpty() && !inFolder_->currentText().isEmpty() &&
                      !inFiles_->currentText().isEmpty());
}

// The chooser starts at the typed folder, or at the current directory if the field is empty. A
// result other than 1 leaves the field as it was. The chosen folder enters the history only when
// the search is accepted.
void CFindInFilesDialog::ChooseFolder() {
    const QString current = inFolder_->currentText().isEmpty() ? QDir::currentPath() : inFolder_->currentText();
    CFolderChooser chooser(QStringLiteral("Choose folder that you want to search"), current, this, 0);
    if (chooser.Choose() == 1)
        inFolder_->setEditText(chooser.GetFolder());
}

// Stores the whole request before the dialog closes. The test of the button comes first because
// accept() can also be called without a click, and an incomplete request must not get through.
void CFindInFilesDialog::accept() {
    if (!find_->isEnabled())
        return;
    FindState& state = GetFindState();
    AddToHistoryAndList(GetFindText(), state.findHistory, findWhat_);
    AddToHistoryAndList(inFolder_->currentText(), state.folderHistory, inFolder_);
    AddToHistoryAndList(inFiles_->currentText(), state.maskHistory, inFiles_);
    // FIND_UP is left out of the mask, so the direction chosen in the Find dialog survives a
    // search in files.
    state.findOptions &= ~(FIND_WHOLE_WORD | FIND_MATCH_CASE | FIND_SUBFOLDERS);
    state.findOptions |= Bit(wholeWord_->isChecked(), FIND_WHOLE_WORD) | Bit(matchCase_->isChecked(), FIND_MATCH_CASE) |
                         Bit(subfolders_->isChecked(), FIND_SUBFOLDERS);
    state.lastFindMode = FIND_MODE_FIND;
    // The list position is the encoding number, and the state keeps the code page that belongs to
    // it; the constructor finds the entry again by that page.
    state.codePage = CodePageFromEncoding(encode_->currentIndex());
    QDialog::accept();
}

// One command both starts and stops the search: during a run it cancels and shows no dialog.
// Otherwise the dialog runs modally, and only OK starts the engine. Start() gets no arguments, so
// the request has to be in the shared state by then.
void RunFindInFilesCommand(QWidget* parent, const QString& presetText, const QString& presetFolder) {
    CFindInFilesEngine& engine = GetFindInFiles();
    if (engine.IsRunning()) {
        engine.Cancel();
        return;
    }
    CFindInFilesDialog dialog(presetText, presetFolder, parent);
    if (dialog.exec() == QDialog::Accepted)
        engine.Start();
}
