#pragma once
// The environment's message box: the button sets, icons and default button
// of a message box, with the text in a read-only field that can be selected
// and copied, a "Copy" item for the whole text in its context menu, and an
// optional "Do not prompt in the future" check box whose state the caller
// reads afterwards. Buttons, check box, text and icon carry the numbers of
// the dialog's template.
#include <QDialog>
#include <QString>

#include "res/CommandTable.h"

class QCheckBox;
class QLabel;
class QScrollArea;
class QPushButton;

enum : int {
    IDD_PROMPT = 247,
    IDC_PROMPT_TEXT = 1159,
    IDC_PROMPT_DONT_ASK = 1160,
    IDC_PROMPT_ICON = 1174,
};

class CPromptDialog : public QDialog {
    Q_OBJECT

public:
    CPromptDialog(QWidget* parent, const QString& text, unsigned type, bool showCheckBox);
    CPromptDialog(QWidget* parent, int textId, unsigned type, bool showCheckBox);

    // The check box's state when the dialog closed: 0 or 1.
    int GetDontAsk() const { return dontAsk_; }
    // The text with its line breaks as CR LF.
    const QString& GetText() const { return text_; }
    // The button with this answer number (IDOK to IDNO), or null.
    QPushButton* GetButton(int id) const;
    // Answers as the button would: ends the dialog with `id` when that button
    // is shown and enabled (Cancel counts as OK in an OK-only box).
    void OnButton(int id);
    // Puts the whole text on the clipboard.
    void CopyText() const;

    void reject() override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A button's or the check box's underlined letter answers without Alt too,
    // as in the desktop's own message boxes.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Build(unsigned type, bool showCheckBox);
    void LayOut(unsigned type, bool showCheckBox);

    QString text_;
    int dontAsk_ = 0;
    unsigned buttonSet_ = 0;
    QScrollArea* field_ = nullptr;
    QLabel* textLabel_ = nullptr;
    QLabel* icon_ = nullptr;
    QCheckBox* checkBox_ = nullptr;
    QList<QPushButton*> shown_;  // the set's buttons in display order
};

// Shows the prompt dialog modally over the main window and returns the
// button that closed it; with `dontAsk` it offers the check box and stores
// its state there, whichever button closed the dialog. May be called from
// any thread: a worker waits while the user-interface thread asks.
int PromptMessage(const QString& text, unsigned type, int* dontAsk = nullptr);
int PromptMessageId(int textId, unsigned type, int* dontAsk = nullptr);
// Makes the prompt dialog the message box of code without windows.
void InstallPromptDialog();
