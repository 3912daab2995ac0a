/*
 * Mirrors a source document's text in a read-only text widget. The view registers with the
 * document when built and unregisters when destroyed, so the document must outlive it; in between,
 * each update notice ends in Reload, which replaces the text only when it differs. Lines and
 * columns passed in or out are 0-based.
 */
#include "editors/views/PlainTextView.h"

#include <QScrollBar>
#include <QTextBlock>

#include "editors/SourceDocument.h"
#include "editors/views/ViewFrame.h"

CPlainTextView::CPlainTextView(CSourceDocument& document, QWidget* parent)
    : QPlainTextEdit(parent), document_(document) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    setFont(font);
    document_.AddView(this);
    Reload();
}

CPlainTextView::~CPlainTextView() { document_.RemoveView(this); }

void CPlainTextView::Reload() {
    QString text = document_.GetText();
    // The widget hands its text back with bare line feeds, so without this a CRLF document would
    // differ at every comparison and be set anew.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text == toPlainText())
        return;
    // setPlainText loses the scroll position, so it is saved first and put back unless the view
    // follows the end.
    const int scroll = verticalScrollBar()->value();
    setPlainText(text);
    if (followEnd_) {
        moveCursor(QTextCursor::End);
        ensureCursorVisible();
        return;
    }
    verticalScrollBar()->setValue(scroll);
}

void CPlainTextView::OnUpdate(int /*hint*/) { Reload(); }

void CPlainTextView::OnTitleChanged() { ShowTitleInFrame(this, document_.GetTitle()); }

TextRange CPlainTextView::GetSelection() const {
    const QTextCursor cursor = textCursor();
    QTextCursor start(document());
    start.setPosition(cursor.selectionStart());
    QTextCursor end(document());
    end.setPosition(cursor.selectionEnd());
    TextRange range;
    range.firstLine = start.blockNumber();
    range.firstColumn = start.positionInBlock();
    range.lastLine = end.blockNumber();
    range.lastColumn = end.positionInBlock();
    return range;
}

void CPlainTextView::SelectLine(int line) {
    const QTextBlock block = document()->findBlockByNumber(line);
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    centerCursor();
}

void CPlainTextView::ScrollToLine(int line) { verticalScrollBar()->setValue(qMax(0, line)); }
