#pragma once
// A text shown over a view in the tooltip colours with a dithered drop
// shadow: the table view shows a whole cell this way. The popup closes on the
// next key or click and offers Copy on a right click; the focus then goes
// back to the widget that had it.
#include <QPointer>
#include <QString>
#include <QWidget>

class CPopupWnd;

// The text window: the text in the tooltip colours inside a thin border.
class CPopupChildWnd : public QWidget {
    Q_OBJECT

public:
    // Creates the text window of `shadow` at (x, y) in its coordinates.
    bool CreateText(QWidget* owner, int x, int y, int width, int height, const QString& text, CPopupWnd* shadow);
    const QString& GetText() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class CPopupWnd;
    explicit CPopupChildWnd(CPopupWnd* shadow);

    QString text_;
    CPopupWnd* shadow_;
};

// The popup as a whole (the shadow window, which holds the text window).
// The caller owns the object and deletes it before showing another popup.
class CPopupWnd : public QWidget {
    Q_OBJECT

public:
    CPopupWnd();
    ~CPopupWnd() override;

    // Shows the text with its top-left corner at the global point (x, y),
    // moved so that the popup and its shadow stay inside the owner's window.
    // Returns whether the popup was created.
    bool ShowText(QWidget* owner, int x, int y, const QString& text);
    CPopupChildWnd* GetTextWindow() const { return textWindow_; }
    // Closes the popup and gives the focus back.
    void ClosePopup();

    static constexpr int kShadowOffset = 5;
    static constexpr int kMargin = 5;
    static constexpr int kFontPoints = 16;
    // The font of the text: Courier New, or the system's fixed-pitch font.
    static QFont TextFont();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> previousFocus_;
    CPopupChildWnd* textWindow_ = nullptr;
    bool wordBreak_ = false;
};
