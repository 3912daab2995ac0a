#pragma once
// The base of every editor document: its type, its encoding, whether it may be
// changed, its file (path, title, modified state, open and save), its views,
// and its part in the watch for changes made outside the editor.
#include <QList>
#include <QString>
#include <functional>
#include <vector>

#include "editors/DocumentView.h"
#include "platform/Commands.h"  // ID_EDIT_UNDO
#include "platform/Files.h"
#include "platform/TextEncoding.h"
#include "res/CommandTable.h"

class Archive;
class ProgressMeter;

// What a document holds; chosen by the file's extension, stored with recent
// files and desktop entries.
enum DocumentType : int {
    DOCTYPE_AUTO = 0,  // a request to choose by extension, never kept
    DOCTYPE_TEXT = 1,
    DOCTYPE_PROJECT = 2,  // a project file shown as text
    DOCTYPE_VELIX = 3,
    DOCTYPE_FORTRAN = 4,
    DOCTYPE_C = 5,
    DOCTYPE_REFAL = 6,
    DOCTYPE_TABLE = 7,
    DOCTYPE_OUTPUT = 8,  // the output window
};

// The type a file name asks for by its extension (compared without regard to
// case); 1 for no extension or one not known.
int DocumentTypeFromName(const QString& name);

// The question Save As and Save A Copy put to the user: the dialog fills
// chosenName and may change the encoding; false for Cancel.
struct SaveAsRequest {
    QString initialName;
    bool replace = true;   // Save As; false for a copy
    int encoding = 0;      // where the encoding list starts; the choice
    QList<int> filterIds;  // string resources of the file filters, in order
    QString chosenName;
};
using SaveAsPrompt = std::function<bool(SaveAsRequest& request)>;

class CSimpleDocument;
// The external-change watch enters (true) or leaves (false) a document.
using WatchHandler = std::function<void(CSimpleDocument& document, bool on)>;

class CSimpleDocument {
public:
    CSimpleDocument();
    virtual ~CSimpleDocument();
    CSimpleDocument(const CSimpleDocument&) = delete;
    CSimpleDocument& operator=(const CSimpleDocument&) = delete;

    // The user interface installs these once; without a prompt Save As is
    // cancelled, without a handler nothing is watched.
    static void SetSaveAsPrompt(SaveAsPrompt prompt);
    static void SetWatchHandler(WatchHandler handler);

    // Views.
    void AddView(DocumentView* view);
    void RemoveView(DocumentView* view);
    const std::vector<DocumentView*>& GetViews() const { return views_; }
    // Sends the hint to every view but the sender.
    void UpdateAllViews(DocumentView* sender, int hint);

    // The file.
    const QString& GetPathName() const { return pathName_; }
    // Sets the path and makes its file name the title.
    void SetPathName(const QString& path);
    const QString& GetTitle() const { return title_; }
    void SetTitle(const QString& title);
    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }
    // Adds or removes the '*' at the end of the title: a document with a
    // file, or one the user made with File/New, shows its unsaved changes.
    void UpdateTitleMark(bool modified);
    // The title without the mark of unsaved changes.
    QString UnmarkedTitle() const;
    // The document was made by File/New and has no file yet.
    void SetNewFile(bool newFile) { newFile_ = newFile; }

    virtual int GetDocType() const { return type_; }
    // Returns the previous type.
    virtual int SetDocType(int type);
    virtual bool HasChangedOnDisk() { return false; }
    // The percentage of a long load, save, comparison or edit; 0 ends it.
    // While an open or an edit that may be cancelled reports, it may throw
    // OperationCancelled.
    virtual void ReportProgress(int /*percent*/) {}
    // Whether the document is reading its file (an open or a reload), and
    // whether the user may cancel that read: an open may, the reload of a
    // document already shown may not (it would be left empty).
    bool IsLoading() const { return loading_; }
    bool IsLoadCancellable() const { return loading_ && !reloading_; }
    // The command of the long edit under way (Replace All, or the undo or
    // redo of a long step), which reports its progress and may be cancelled;
    // empty when none. No other edit starts while one runs.
    const QString& GetLongEdit() const { return longEdit_; }
    // The document's window is closing (after any question to save).
    virtual void OnCloseDocument() {}
    // The user chose to close without saving the changes.
    virtual void OnChangesDiscarded() {}

    int GetEncoding() const { return encoding_; }
    void SetEncoding(int encoding) { encoding_ = encoding; }
    unsigned GetCodePage() const { return CodePageFromEncoding(encoding_); }
    bool IsReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool IsSavingCopy() const { return savingCopy_; }
    bool IsAnalysisView() const { return analysisView_; }
    void SetAnalysisView(bool analysisView) { analysisView_ = analysisView; }

    // Whether the document's file is still the one it was read from or last
    // saved to (false for a file that changed or is gone since).
    bool IsFileAsRemembered() const;
    // The encoding a reload of the file reads it in: the one the user chose
    // (when opening or saving), or ENCODING_AUTO when it was detected.
    int GetReloadEncoding() const { return encodingChosen_ ? encoding_ : ENCODING_AUTO; }

    // The external-change check: 0 idle, 1 change pending, 2 asking.
    int GetCheckState() const { return checkState_; }
    void SetCheckState(int state) { checkState_ = state; }
    bool IsWatchEnabled() const { return watchEnabled_; }
    // Enters or leaves the watch (nothing for the output window or a
    // document without a path).
    void Watch(bool on);
    // A change of the file was noticed (fromFocus false), or a view of the
    // document gained the focus (true): while a view has the focus, an
    // unmodified document whose file differs is reloaded, kept or asked
    // about, as the editor option says; a document with unsaved changes whose
    // file was written since it was read is asked about whatever the option
    // says (reload and drop the changes, or keep them), unless the option is
    // to keep without asking. Otherwise the check waits for focus.
    void CheckExternalChange(bool fromFocus);

    // Empties the document and loads the file in the encoding asked for
    // (ENCODING_AUTO: detected). On failure the user is told, the document is
    // left empty and the result is false; so it is when the user cancels a
    // long open, without a message.
    virtual bool OnOpenDocument(const QString& path, int encoding = ENCODING_AUTO);
    // Saves under `path`, or asks for a name and an encoding when it is
    // empty. `replace` false saves a copy: the document keeps its path,
    // encoding, title and modified state. The file is written through a
    // temporary file, so a failed save leaves it as it was and the document
    // modified. A save over the document's own file that another program
    // wrote since it was read asks first; No leaves the file and the document
    // as they are.
    virtual bool DoSave(const QString& path, bool replace);
    // Save: under the document's path, or Save As when it has none.
    bool DoFileSave();
    // A modified document that can be saved asks "Save changes to ...?";
    // false when the user cancels or the save fails.
    bool SaveModified();
    // The same before the document closes, where No discards the changes:
    // the answer stands until the close, so the user is asked once however
    // many steps of closing come by. False means the document stays open.
    bool SaveModifiedBeforeClose();
    bool ChangesDiscarded() const { return changesDiscarded_; }
    // A close that was cancelled keeps the changes and asks again next time.
    void KeepChanges() { changesDiscarded_ = false; }
    bool SaveCopy();
    // File/Send: a copy of the document, under its file name in a folder of
    // its own in the temporary folder, handed to the desktop's mail program
    // as the attachment of a new message. False when there is no mail
    // program, the copy cannot be written or the program does not start.
    bool SendByMail();
    // The desktop's mail program ("xdg-email" on PATH); empty when none.
    static QString FindMailProgram();
    // Why Send cannot run without one: what was looked for and where.
    static QString MailProgramMissingText();

    // The commands the document handles; false when it does not handle it.
    virtual bool OnCommand(int id);
    // Whether the command is enabled; false when the document has no say.
    virtual bool UpdateCommand(int id, bool& enabled) const;
    // The same with the rest of the command's state: a command that cannot
    // run for want of a program says so in its tooltip.
    bool UpdateCommandState(int id, CommandState& state) const;

protected:
    // Empties the document before a load.
    virtual void DeleteContents() {}
    // Loads or stores the document's content.
    virtual void Serialize(Archive& /*archive*/) {}
    // The file now holds the document (for a copy: a file elsewhere does).
    virtual void OnDocumentSaved(bool /*copy*/) {}
    // The extension Save As proposes for a document without a path.
    virtual QString GetDefaultExtension() const { return QString(); }
    // Tells the user why a file could not be opened or saved.
    virtual void ReportSaveLoadException(bool saving, const QString& path, const QString& reason);

    // Reads the document's file through `differs`, which tells whether it
    // holds something else than the document and reports its progress to
    // the meter. A file that cannot be opened or read counts as unchanged.
    bool CompareWithFile(const std::function<bool(Archive& archive, ProgressMeter& meter)>& differs,
                         int bufferSize = 64 * 1024);

    // The encoding asked for by the open in progress (ENCODING_AUTO: detect).
    int GetOpenEncoding() const { return openEncoding_; }
    // Whether the open in progress reloads a file changed outside.
    bool IsReloading() const { return reloading_; }
    void SetDocTypeField(int type) { type_ = type; }
    void SetLongEdit(const QString& command) { longEdit_ = command; }

private:
    bool SaveUnderName(const QString& path, bool replace);
    bool OnSaveDocument(const QString& path, bool copy);
    // Reads the file again in the encoding the user chose; the type chosen
    // for the document stays.
    void Reload();
    // Whether a save may write over the file at `path`: yes unless it is the
    // document's own file, another program wrote it since it was read, and
    // the user says not to replace it.
    bool MayOverwrite(const QString& path) const;

    int type_ = DOCTYPE_AUTO;
    int checkState_ = 0;
    bool watchEnabled_ = true;
    bool savingCopy_ = false;
    bool loading_ = false;
    bool reloading_ = false;
    int encoding_ = ENCODING_ANSI;
    bool readOnly_ = true;
    bool analysisView_ = false;
    bool newFile_ = false;

    QString pathName_;
    QString title_;
    QString longEdit_;
    bool modified_ = false;
    bool changesDiscarded_ = false;

    // "Save changes to ...?" when there is something to save: IDYES, IDNO or
    // IDCANCEL; IDOK when there is nothing to ask.
    int AskToSaveChanges() const;
    int openEncoding_ = ENCODING_AUTO;
    bool encodingChosen_ = false;
    FileStamp fileStamp_;  // the file as it was read or last saved
    std::vector<DocumentView*> views_;
};
