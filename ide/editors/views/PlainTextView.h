#pragma once
// A plain, read-only view of a source document: its text as it stands, kept
// up to date when the document changes, following the end while the caret
// stands there. It shows documents until the editing views take over.
#include <QPlainTextEdit>

#include "editors/DocumentView.h"

class CSourceDocument;

class CPlainTextView : public QPlainTextEdit, public DocumentView {
    Q_OBJECT

public:
    explicit CPlainTextView(CSourceDocument& document, QWidget* parent = nullptr);
    ~CPlainTextView() override;

    CSourceDocument& GetDocument() const { return document_; }

    void OnUpdate(int hint) override;
    void OnTitleChanged() override;
    TextRange GetSelection() const override;
    void SetFollowEnd(bool follow) override { followEnd_ = follow; }

    // Selects a whole line (0-based) and scrolls it into view.
    void SelectLine(int line);
    // Scrolls so that the line (0-based) is the first one shown.
    void ScrollToLine(int line);

private:
    void Reload();

    CSourceDocument& document_;
    bool followEnd_ = false;
};
