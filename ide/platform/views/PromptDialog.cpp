/*
 * Shows a message box built by hand from the type bits and returns the id of the chosen button.
 * PromptMessage is the way in: it creates the dialog on the user-interface thread, where Build
 * makes the controls and LayOut gives them fixed places from the measured text. Clicks, Esc, the
 * title bar's close button and plain letter keys all lead to OnButton, which alone decides whether
 * an answer counts and ends the dialog with it. InstallPromptDialog makes this the handler for the
 * program's message boxes.
 */
#include "platform/views/PromptDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QThread>

#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/TextEncoding.h"
#include "platform/UserPrompts.h"
#include "platform/views/DialogControls.h"

namespace {

const int kIconSize = 32;

// Ties a button's id, which is also the dialog's result, to the standard button whose caption the
// platform knows.
struct ButtonSpec {
    int id;
    QDialogButtonBox::StandardButton standard;
    const char* caption;  // the template's caption
};

const ButtonSpec kButtons[] = {
    {IDOK, QDialogButtonBox::Ok, "OK"},
    {IDCANCEL, QDialogButtonBox::Cancel, "Cancel"},
    {IDABORT, QDialogButtonBox::Abort, "&Abort"},
    {IDRETRY, QDialogButtonBox::Retry, "&Retry"},
    {IDIGNORE, QDialogButtonBox::Ignore, "&Ignore"},
    {IDYES, QDialogButtonBox::Yes, "&Yes"},
    {IDNO, QDialogButtonBox::No, "&No"},
};

// The buttons of a set in display order; none for an unknown set.
QList<int> ButtonSet(unsigned set) {
    switch (set) {
    case MB_OK: return {IDOK};
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    }
    return {};
}

// The caption the platform gives a standard button, in the user's language;
// the template's caption when the platform has none.
QString ButtonCaption(const ButtonSpec& spec) {
    // A temporary button box is the means to ask the platform for the caption; it is never shown
    // and takes its button with it.
    QDialogButtonBox box;
    const QString text = box.addButton(spec.standard)->text();
    const QString own = QString::fromUtf8(spec.caption);
    if (text.isEmpty())
        return own;
    // Where the platform's caption is the template's without its underlined
    // letter, keep the letter so that the key answers.
    if (!text.contains(QLatin1Char('&')) && QString(own).remove(QLatin1Char('&')) == text)
        return own;
    return text;
}

QStyle::StandardPixmap IconFor(unsigned iconBits) {
    switch (iconBits) {
    case MB_ICONHAND: return QStyle::SP_MessageBoxCritical;
    case MB_ICONQUESTION: return QStyle::SP_MessageBoxQuestion;
    case MB_ICONEXCLAMATION: return QStyle::SP_MessageBoxWarning;
    case MB_ICONASTERISK: return QStyle::SP_MessageBoxInformation;
    }
    // Stands for no icon; LayOut tests for this value and then gives the text the whole width.
    return QStyle::SP_CustomBase;
}

// The text as the field shows it: one line per CR LF.
QString DisplayText(const QString& unified) {
    QString shown = unified;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return shown;
}

// The main frame is preferred as the parent. When it is not there or is no widget, the active
// window serves, which may be null and leaves the dialog without a parent.
QWidget* MainWindowWidget() {
    if (auto* frame = qobject_cast<QWidget*>(GetMainFrameReceiver()))
        return frame;
    return QApplication::activeWindow();
}

}  // namespace

CPromptDialog::CPromptDialog(QWidget* parent, const QString& text, unsigned type, bool showCheckBox)
    : QDialog(parent), text_(text) {
    // text_ keeps the unified line breaks; DisplayText turns them into plain newlines for the
    // label and the clipboard.
    UnifyLineBreaks(text_);
    Build(type, showCheckBox);
}

CPromptDialog::CPromptDialog(QWidget* parent, int textId, unsigned type, bool showCheckBox)
    : CPromptDialog(parent, LoadResString(textId), type, showCheckBox) {}

// The type packs three choices: the low four bits pick the button set, the next four the icon, and
// the four after those the index of the default button.
void CPromptDialog::Build(unsigned type, bool showCheckBox) {
    setWindowTitle(QStringLiteral("Velix"));
    TagControl(this, IDD_PROMPT);
    buttonSet_ = type & 0xF;
    const QList<int> set = ButtonSet(buttonSet_);
    // Boxes without a Cancel button cannot be closed from the title bar.
    const bool closable = set.contains(IDCANCEL);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   (closable ? Qt::WindowCloseButtonHint : Qt::WindowType(0)));

    // The text selects and copies like a read-only field; a text larger than
    // most of the screen scrolls.
    field_ = new QScrollArea(this);
    TagControl(field_, IDC_PROMPT_TEXT);
    field_->setFrameShape(QFrame::NoFrame);
    field_->setWidgetResizable(true);
    textLabel_ = new QLabel(DisplayText(text_));
    textLabel_->setObjectName(QStringLiteral("promptText"));
    // Messages are shown literally, so a "<" in a file name or a piece of code is not taken for
    // markup.
    textLabel_->setTextFormat(Qt::PlainText);
    textLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    textLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    textLabel_->setContextMenuPolicy(Qt::NoContextMenu);  // the dialog's menu offers Copy
    field_->setWidget(textLabel_);

    icon_ = new QLabel(this);
    TagControl(icon_, IDC_PROMPT_ICON);
    checkBox_ = new QCheckBox(tr("Do not &prompt in the future"), this);
    TagControl(checkBox_, IDC_PROMPT_DONT_ASK);

    // All seven buttons are created, but hidden; only those of the set enter shown_, which LayOut,
    // the keyboard and OnButton go by.
    for (const ButtonSpec& spec : kButtons) {
        auto* button = new QPushButton(ButtonCaption(spec), this);
        TagControl(button, spec.id);
        // Buttons in a dialog are auto-default unless told otherwise, and then the one with the
        // focus would take over the default chosen below.
        button->setAutoDefault(false);
        button->hide();
        connect(button, &QPushButton::clicked, this, [this, id = spec.id] { OnButton(id); });
        if (set.contains(spec.id))
            shown_.append(button);
    }
    // Display order is the set's, not the table's.
    std::sort(shown_.begin(), shown_.end(), [&set](QPushButton* a, QPushButton* b) {
        return set.indexOf(GetControlId(a)) < set.indexOf(GetControlId(b));
    });
    LayOut(type, showCheckBox);

    const int defaultIndex = int((type >> 8) & 0xF);
    // The index counts from 0: a type with 0x100 set makes the second button the default. An index
    // beyond the shown buttons is ignored, and no button is then made the default here.
    if (defaultIndex < shown_.size()) {
        shown_[defaultIndex]->setDefault(true);
        shown_[defaultIndex]->setFocus();
    }
    QApplication::beep();
}

// Works from top to bottom, with bottom as the running lower edge: text and icon, then the check
// box if wanted, then the row of buttons. The buttons must already be in shown_, as their size
// hints count towards the width.
void CPromptDialog::LayOut(unsigned type, bool showCheckBox) {
    const int mx = DialogUnitsToPixelsX(this, 7);
    const int my = DialogUnitsToPixelsY(this, 7);

    const QStyle::StandardPixmap iconKind = IconFor(type & 0xF0);
    const bool hasIcon = iconKind != QStyle::SP_CustomBase;
    if (hasIcon)
        icon_->setPixmap(style()->standardIcon(iconKind).pixmap(kIconSize, kIconSize));
    icon_->setVisible(hasIcon);
    // With an icon the text starts after margin, icon and another margin: 52 for a margin of 10.
    const int textLeft = hasIcon ? 2 * mx + kIconSize : mx;

    // The text's size without wrapping (lines break only at line breaks);
    // a text larger than most of the screen scrolls in a field of that size.
    const QSize measured = textLabel_->sizeHint();
    int textWidth = measured.width();
    int textHeight = measured.height();
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (screen) {
        // Three quarters of the available screen is the limit, so 1440 pixels of text on a width
        // of 1920.
        const QSize room = screen->availableSize() * 3 / 4;
        const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        // The width is tested first because a horizontal scroll bar adds to the height, which can
        // push the text over the height limit. A vertical bar then widens the field, but not past
        // the limit.
        if (textWidth > room.width()) {
            textWidth = room.width();
            textHeight += scrollBar;
        }
        if (textHeight > room.height()) {
            textHeight = room.height();
            textWidth = std::min(textWidth + scrollBar, room.width());
        }
    }

    int textTop = my;
    int iconTop = my;
    // The smaller of text and icon is centred on the taller one: a text 16 high sits 8 below the
    // top margin beside the icon, while a text 64 high moves the icon down by 16.
    if (hasIcon && textHeight < kIconSize)
        textTop = my + (kIconSize - textHeight) / 2;
    else if (hasIcon)
        iconTop = my + (textHeight - kIconSize) / 2;
    field_->setGeometry(textLeft, textTop, textWidth, textHeight);
    icon_->setGeometry(mx, iconTop, kIconSize, kIconSize);

    int buttonWidth = DialogUnitsToPixelsX(this, 50);
    int buttonHeight = DialogUnitsToPixelsY(this, 14);
    // All buttons get the size of the largest, so a long translated caption widens each of them.
    for (QPushButton* button : shown_) {
        buttonWidth = std::max(buttonWidth, button->sizeHint().width());
        buttonHeight = std::max(buttonHeight, button->sizeHint().height());
    }
    const int count = int(shown_.size());
    // Each button is counted with one margin, and clientWidth adds the margin that is still
    // missing on the other side.
    const int contentWidth = std::max(textLeft + textWidth, count * (buttonWidth + mx));
    int bottom = textTop + textHeight;
    // A short centred text ends above the icon's lower edge, and what follows must clear both.
    if (hasIcon)
        bottom = std::max(bottom, my + kIconSize);
    checkBox_->setVisible(showCheckBox);
    if (showCheckBox) {
        bottom += my;
        const QSize box = checkBox_->sizeHint();
        checkBox_->setGeometry(textLeft, bottom, box.width(), box.height());
        bottom += box.height();
    }
    bottom += my;

    const int clientWidth = contentWidth + mx;
    // The last button's margin is taken off again to centre the row. With a margin of 10, two
    // buttons of 80 and a client width of 320, the row is 170 wide and starts at 75; the second
    // button follows at 165.
    int x = (clientWidth - (count * (buttonWidth + mx) - mx)) / 2;
    for (QPushButton* button : shown_) {
        button->setGeometry(x, bottom, buttonWidth, buttonHeight);
        button->show();
        x += buttonWidth + mx;
    }
    // The controls have fixed places and would not follow a resize, so the size is fixed as well.
    setFixedSize(clientWidth, bottom + buttonHeight + my);
}

// Finds hidden buttons too, since every button is a child of the dialog; whoever needs one that
// can be answered with must also look in shown_.
QPushButton* CPromptDialog::GetButton(int id) const {
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (GetControlId(button) == id)
            return button;
    }
    return nullptr;
}

void CPromptDialog::OnButton(int id) {
    dontAsk_ = checkBox_->isChecked() ? 1 : 0;
    // A box with only OK has no Cancel to answer with, so Esc there counts as OK.
    if (id == IDCANCEL && buttonSet_ == MB_OK)
        id = IDOK;
    const QPushButton* button = GetButton(id);
    if (!button || !shown_.contains(button) || !button->isEnabled())
        return;  // Esc in a box without Cancel does nothing
    // The id becomes the return value of exec, which PromptMessage hands to its caller.
    done(id);
}

// QDialog sends both Esc and the title bar's close button here. Going through OnButton keeps a box
// such as Yes and No open, because it does not show Cancel.
void CPromptDialog::reject() { OnButton(IDCANCEL); }

// Copies the whole message, whatever part of it is selected in the label.
void CPromptDialog::CopyText() const { QApplication::clipboard()->setText(DisplayText(text_)); }

void CPromptDialog::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy = menu.addAction(tr("Copy"));
    copy->setData(ID_PROMPT_COPY);
    if (menu.exec(event->globalPos()) == copy)
        CopyText();
}

void CPromptDialog::keyPressEvent(QKeyEvent* event) {
    // Shift, Alt and the keypad make no difference to a letter or digit; with Ctrl or another
    // modifier left over, the key goes to QDialog, as do Enter and Esc, whose text is no letter or
    // number.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier | Qt::AltModifier);
    const QString typed = event->text();
    if (modifiers != Qt::NoModifier || typed.size() != 1 || !typed.at(0).isLetterOrNumber()) {
        QDialog::keyPressEvent(event);
        return;
    }
    // A caption's mnemonic is an Alt sequence, so Alt is added to the typed key to compare them: a
    // plain Y becomes Alt+Y and matches "&Yes". Buttons are tried before the check box and win if
    // both use the same letter.
    const QKeySequence asMnemonic(Qt::ALT | event->key());
    for (QPushButton* button : shown_) {
        if (button->isEnabled() && QKeySequence::mnemonic(button->text()) == asMnemonic) {
            OnButton(GetControlId(button));
            return;
        }
    }
    if (checkBox_->isVisible() && QKeySequence::mnemonic(checkBox_->text()) == asMnemonic) {
        checkBox_->toggle();
        return;
    }
    QDialog::keyPressEvent(event);
}

int PromptMessage(const QString& text, unsigned type, int* dontAsk) {
    // Without a QApplication no widget may be created. dontAsk is left untouched in this case.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return IDCANCEL;  // no windows: the answer of code without a user
    int result = IDCANCEL;
    auto ask = [&] {
        // The check box appears only when the caller passed somewhere to store its state. The
        // parent is looked up inside the lambda so that this too happens on the user-interface
        // thread.
        CPromptDialog dialog(MainWindowWidget(), text, type, dontAsk != nullptr);
        result = dialog.exec();
        if (dontAsk)
            *dontAsk = dialog.GetDontAsk();
    };
    // Windows belong to the user-interface thread; a worker waits for it.
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        ask();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), ask, Qt::BlockingQueuedConnection);
    return result;
}

int PromptMessageId(int textId, unsigned type, int* dontAsk) {
    return PromptMessage(LoadResString(textId), type, dontAsk);
}

void InstallPromptDialog() {
    SetMessageBoxHandler(
        [](const QString& text, unsigned type, int* dontAsk) { return PromptMessage(text, type, dontAsk); });
}
