#pragma once
// A property sheet: pages on tabs with OK, Cancel and Apply. A page reads
// its controls when the user leaves it (and on OK and Apply); a page that
// finds a value it cannot take says why and keeps the focus, so nothing is
// applied. Apply is enabled while a page reports changes; OK and Apply run
// every page's apply, then the sheet's, and the changes count as applied.
#include <QDialog>
#include <QList>
#include <QString>

class CPropertySheet;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

class CPropertyPage : public QWidget {
    Q_OBJECT

public:
    // `templateId` tags the page with its dialog number.
    CPropertyPage(int templateId, const QString& caption, QWidget* parent = nullptr);

    const QString& GetCaption() const { return caption_; }
    // The sheet that shows the page; null while it shows in none.
    CPropertySheet* GetSheet() const { return sheet_; }
    // Marks the page changed (the sheet's Apply follows) or unchanged.
    void SetModified(bool changed = true);
    bool IsModified() const { return modified_; }

    // The page becomes the shown one.
    virtual void OnSetActive() {}
    // Reads the controls with their checks; false (after telling the user
    // and focusing the control) keeps the page.
    virtual bool OnKillActive() { return true; }
    // Applies what the page holds; false stops the apply.
    virtual bool OnApply() { return true; }

private:
    friend class CPropertySheet;
    QString caption_;
    CPropertySheet* sheet_ = nullptr;
    bool modified_ = false;
};

class CPropertySheet : public QDialog {
    Q_OBJECT

public:
    CPropertySheet(const QString& title, QWidget* parent = nullptr);

    // The sheet shows the page on a tab of its own, in the order added; the
    // sheet owns it.
    void AddPage(CPropertyPage* page);
    int GetPageCount() const;
    CPropertyPage* GetPage(int index) const;
    // The page's index; -1 when it is not the sheet's.
    int GetPageIndex(const CPropertyPage* page) const { return int(pages_.indexOf(const_cast<CPropertyPage*>(page))); }
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    // Shows another page after the shown one gave its values up; false when
    // it kept them (and stays shown).
    bool SetActivePage(int index);

    QPushButton* GetOkButton() const { return ok_; }
    QPushButton* GetCancelButton() const { return cancel_; }
    QPushButton* GetApplyButton() const { return apply_; }

    // Apply: the shown page gives its values up, then every page and the
    // sheet apply. False when a page kept its values or an apply failed.
    bool Apply();
    // Follows the pages' changed marks.
    void UpdateApplyButton();

    void accept() override;

protected:
    // After every page applied: what the sheet itself does with the values.
    virtual bool OnApplySheet() { return true; }
    // The shown page's first control takes the keyboard, as in a dialog.
    void showEvent(QShowEvent* event) override;

private:
    void OnTabChanged(int index);

    QTabWidget* tabs_;
    QDialogButtonBox* buttons_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* apply_;
    QList<CPropertyPage*> pages_;
    int shown_ = -1;
    bool switching_ = false;
};

// The checks of the values a page reads from its edit fields; on a value it
// cannot take each tells the user why (the platform's own messages), selects
// the field's text and gives it the focus, and returns false.
// An integer from `min` to `max`.
bool ReadIntField(QLineEdit* field, int min, int max, int& value);
// Tells the user why the field's value is refused and puts the focus there.
void RefuseField(QWidget* field, const QString& message);
