#pragma once
// The file choosers of the environment: plain open (one or several files)
// and save-as dialogs, and the encoded forms that add lists to Qt's file
// dialog: "Open as:" with the document types and "Encoding:" with the text
// encodings for opening documents, "Encoding:" for a document's Save As.
// Callers name the file filters by their string resources.
#include <QList>
#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

// The controls the encoded dialogs add, by their numbers.
enum EncodedDialogControl : int {
    IDC_OPEN_AS = 1143,
    IDC_ENCODING = 1192,
};

// The names of the document types as the "Open as:" list shows them.
QStringList DocumentTypeNames();

// The Qt name filters of the filter strings ("Text (*.x)|*.x|"), in order;
// `selected` receives the index of the last one whose patterns hold the
// default extension (-1 when none). "*.*" matches every file.
QStringList BuildNameFilters(const QList<int>& filterIds, const QString& defaultExtension, int& selected);

class CFileOpenSaveDialog {
public:
    CFileOpenSaveDialog(bool open, QWidget* parent);
    virtual ~CFileOpenSaveDialog();
    CFileOpenSaveDialog(const CFileOpenSaveDialog&) = delete;
    CFileOpenSaveDialog& operator=(const CFileOpenSaveDialog&) = delete;

    void AddFilter(int stringId) { filterIds_.append(stringId); }
    void SetTitleId(int stringId);
    void SetTitle(const QString& title) { title_ = title; }
    void SetDefaultExtension(const QString& extension) { defaultExtension_ = extension; }
    // The folder the dialog starts in (otherwise the one visited last).
    void SetFolder(const QString& folder) { folder_ = folder; }
    // The initial name, and after the dialog the chosen path.
    void SetFileName(const QString& name) { fileName_ = name; }
    const QString& GetChosenPath() const { return fileName_; }

protected:
    // Prepares Qt's dialog: mode, filters (the selected one, or the last
    // one with `lastFilter`), title, the initial name.
    void Prepare(QFileDialog& dialog, bool lastFilter) const;
    // Runs it modally; on OK fileName is the first chosen path.
    bool Run(QFileDialog& dialog);

    bool open_;
    QWidget* parent_;
    QString defaultExtension_;
    QString fileName_;
    QString folder_;
    QList<int> filterIds_;
    QString title_;
};

class CFileOpenDialog : public CFileOpenSaveDialog {
public:
    explicit CFileOpenDialog(QWidget* parent = nullptr) : CFileOpenSaveDialog(true, parent) {}
    void SetMultiSelect() { multiSelect_ = true; }
    void SetFileMustExist(bool mustExist) { fileMustExist_ = mustExist; }
    bool ShowOpen();
    const QStringList& GetChosenPaths() const { return chosenPaths_; }

private:
    bool multiSelect_ = false;
    bool fileMustExist_ = true;
    QStringList chosenPaths_;
};

class CFileSaveAsDialog : public CFileOpenSaveDialog {
public:
    explicit CFileSaveAsDialog(QWidget* parent = nullptr) : CFileOpenSaveDialog(false, parent) {}
    bool ShowSaveAs();
};

class CFileOpenSaveEncodeDialog : public CFileOpenSaveDialog {
public:
    using CFileOpenSaveDialog::CFileOpenSaveDialog;
    // The chosen encoding index; -1 is "Auto".
    int GetEncoding() const { return encoding_; }

protected:
    // Adds a labelled list below the dialog's own controls; the list's
    // entry `current` is selected and `chosen` follows the selection.
    static void AddList(QFileDialog& dialog, int id, const QString& label, const QStringList& entries, int current,
                        int offset, int& chosen);

    int encoding_ = -1;
};

class CFileOpenEncodeDialog : public CFileOpenSaveEncodeDialog {
public:
    explicit CFileOpenEncodeDialog(QWidget* parent = nullptr) : CFileOpenSaveEncodeDialog(true, parent) {}
    // Both lists start at "Auto"; on OK the choices are kept.
    bool ShowOpen();
    // The chosen document type; 0 chooses by extension.
    int GetDocType() const { return docType_; }

private:
    int docType_ = 0;
};

class CFileSaveAsEncodeDialog : public CFileOpenSaveEncodeDialog {
public:
    explicit CFileSaveAsEncodeDialog(QWidget* parent = nullptr) : CFileOpenSaveEncodeDialog(false, parent) {}
    // The encoding list starts at the given encoding; it asks before
    // replacing a file.
    bool ShowSaveAs(int encoding);
};

// Makes the encoded Save As dialog the one documents ask for a name and an
// encoding.
void InstallSaveAsDialog();
