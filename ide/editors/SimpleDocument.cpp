/*
 * Ties a document to its file, its title and its views. Opening and saving both pass through
 * Serialize, which works on an archive over the file; all saves meet in SaveUnderName, which
 * settles name and encoding before OnSaveDocument writes. A stamp of the file, taken after each
 * open and each save under the document's own name, is what later tells a foreign write from the
 * document's own. Watching is switched off around a save and on again after it, and a reported
 * change is put to the user only once a view has the focus. The Save As prompt and the watch
 * handler are installed from outside and shared by all documents.
 */
#include "editors/SimpleDocument.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopedValueRollback>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>
#include <algorithm>
#include <cassert>
#include <new>

#include "editors/EditorOptions.h"
#include "editors/ProgressMeter.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/SharedHelpers.h"
#include "platform/UserPrompts.h"

namespace {

// Built on first use, so the prompt can be installed at any point of the program's start.
SaveAsPrompt& SaveAsPromptSlot() {
    static SaveAsPrompt prompt;
    return prompt;
}

WatchHandler& WatchHandlerSlot() {
    static WatchHandler handler;
    return handler;
}

// The file filters of the Save As dialog: Velix sources, Velix headers,
// project files, tables, Fortran sources, C sources, all files.
const QList<int> kSaveFilterIds = {139, 327, 140, 146, 141, 142, 145};

// The name Save As proposes for a document that has none: its title from the
// last blank, '#', '%', ';', '/' or '\' on, with the default extension when
// it has no dot.
QString ProposeSaveName(const QString& title, const QString& extension) {
    // Without a separator cut stays -1 and the whole title is kept. With the extension .txt, the
    // title "Report #3/main" gives main.txt.
    qsizetype cut = -1;
    for (const QChar c : {u' ', u'#', u'%', u';', u'/', u'\\'})
        cut = std::max(cut, title.lastIndexOf(c));
    QString name = title.mid(cut + 1);
    if (!name.contains(QLatin1Char('.')))
        name += extension;
    return name;
}

}  // namespace

int DocumentTypeFromName(const QString& name) {
    const QString fileName = GetFileName(name);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return DOCTYPE_TEXT;
    // Only the last extension counts, in either case: A.B.F90 is looked up as .f90. One that is
    // not in the table means plain text, as does a name without a dot.
    const QString extension = fileName.mid(dot).toLower();
    struct ByExtension {
        const char* extension;
        int type;
    };
    static const ByExtension kTypes[] = {
        {".hop", DOCTYPE_VELIX},   {".hin", DOCTYPE_VELIX},   {".f", DOCTYPE_FORTRAN},   {".for", DOCTYPE_FORTRAN},
        {".f90", DOCTYPE_FORTRAN}, {".fmp", DOCTYPE_FORTRAN}, {".qts", DOCTYPE_FORTRAN}, {".c", DOCTYPE_C},
        {".cc", DOCTYPE_C},        {".cu", DOCTYPE_C},        {".cpp", DOCTYPE_C},       {".ref", DOCTYPE_REFAL},
    };
    for (const ByExtension& entry : kTypes) {
        if (extension == QLatin1String(entry.extension))
            return entry.type;
    }
    return DOCTYPE_TEXT;
}

CSimpleDocument::CSimpleDocument() = default;

// The handler is given a reference to this document, so it must hear that watching ends while the
// object still exists.
CSimpleDocument::~CSimpleDocument() { Watch(false); }

void CSimpleDocument::SetSaveAsPrompt(SaveAsPrompt prompt) { SaveAsPromptSlot() = std::move(prompt); }

void CSimpleDocument::SetWatchHandler(WatchHandler handler) { WatchHandlerSlot() = std::move(handler); }

// The pointers are borrowed: the document never deletes a view, and a view has to be removed
// before it goes. Adding a view twice has no effect, so it gets each update once.
void CSimpleDocument::AddView(DocumentView* view) {
    assert(view && "a document shows in real views only");
    if (std::find(views_.begin(), views_.end(), view) == views_.end())
        views_.push_back(view);
}

void CSimpleDocument::RemoveView(DocumentView* view) {
    views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
}

void CSimpleDocument::UpdateAllViews(DocumentView* sender, int hint) {
    // A view may close itself on a hint; walk a copy.
    const std::vector<DocumentView*> views = views_;
    // The sender is skipped because it made the change itself; a null sender matches no view, so
    // every view is told.
    for (DocumentView* view : views) {
        if (view != sender)
            view->OnUpdate(hint);
    }
}

void CSimpleDocument::SetPathName(const QString& path) {
    // An empty path leaves the document without a file (an analysis view).
    pathName_ = path.isEmpty() ? QString() : AbsolutePath(path);
    // The title is rebuilt from the bare file name, which also drops a '*' that marked unsaved
    // changes.
    if (!pathName_.isEmpty())
        SetTitle(GetFileName(pathName_));
}

void CSimpleDocument::SetTitle(const QString& title) {
    title_ = title;
    for (DocumentView* view : views_)
        view->OnTitleChanged();
}

QString CSimpleDocument::UnmarkedTitle() const {
    // The star is taken off only while the document is modified; otherwise a title that ends in
    // one is returned whole.
    return modified_ && title_.endsWith(QLatin1Char('*')) ? title_.chopped(1) : title_;
}

void CSimpleDocument::UpdateTitleMark(bool modified) {
    if (readOnly_ || title_.isEmpty())
        return;
    // Testing for the star first makes repeated calls harmless: a.c becomes a.c* once and never
    // a.c**. A document with neither a path nor newFile_ set gets no star.
    const bool marked = title_.endsWith(QLatin1Char('*'));
    if (modified && (!pathName_.isEmpty() || newFile_) && !marked)
        SetTitle(title_ + QLatin1Char('*'));
    else if (!modified && marked)
        SetTitle(title_.chopped(1));
}

int CSimpleDocument::SetDocType(int type) {
    // The old type is returned so that a caller can put it back.
    const int previous = type_;
    type_ = type;
    return previous;
}

void CSimpleDocument::Watch(bool on) {
    // There is no file to watch in these cases, and watchEnabled_ keeps its value too.
    if (type_ == DOCTYPE_OUTPUT || pathName_.isEmpty())
        return;
    watchEnabled_ = on;
    if (WatchHandlerSlot())
        WatchHandlerSlot()(*this, on);
}

void CSimpleDocument::CheckExternalChange(bool fromFocus) {
    // A long edit turns the event loop while the text is half changed: the
    // check waits for the next focus or change.
    if (!longEdit_.isEmpty())
        return;
    const int answer = GetEditorOptions().externalChangeAnswer;
    // checkState_ is 0 when idle, 1 while a change waits for the focus and 2 during the check. A
    // change notice passes only at 0 and a focus notice only at 1, so focus alone never starts a
    // check. Of the standing answers, 0 asks, 1 reloads and 2 ignores the change.
    if (checkState_ != (fromFocus ? 1 : 0) || answer == 2 || !watchEnabled_)
        return;
    checkState_ = 1;
    // The question waits until the user looks at the document.
    const bool focused =
        std::any_of(views_.begin(), views_.end(), [](const DocumentView* view) { return view->HasKeyboardFocus(); });
    // The state stays 1 here, which lets the next focus notice take up the check.
    if (!focused)
        return;
    // A message box turns the event loop, so further notices can arrive while the question is
    // open; state 2 turns them all away.
    checkState_ = 2;
    if (!IsModified() && HasChangedOnDisk()) {
        bool reload = answer == 1;
        if (answer == 0) {
            int dontAsk = 0;
            const QString text = QStringLiteral(
                                     "File %1\r\nhas been modified outside of the source editor.\r\nDo you want to "
                                     "reload it?")
                                     .arg(pathName_);
            reload = ShowMessageBox(text, MB_YESNO | MB_ICONQUESTION, &dontAsk) == IDYES;
            if (dontAsk) {
                EditorOptions options = GetEditorOptions();
                // The answer just given becomes the standing one for all documents: Yes is stored
                // as 1, No as 2.
                options.externalChangeAnswer = reload ? 1 : 2;
                SetEditorOptions(options);
            }
        }
        if (reload)
            Reload();
        else
            watchEnabled_ = false;  // not asked again until the document is saved or opened anew
    } else if (IsModified() && FileStamp::Of(pathName_).WrittenSince(fileStamp_)) {
        // The changes made here and the file's new text cannot both stay:
        // the user says which, whatever the standing answer would do.
        const QString text = QStringLiteral(
                                 "File %1\r\nhas been modified outside of the source editor, and this window holds "
                                 "changes that are not saved.\r\nDo you want to reload it and drop your changes?"
                                 "\r\n(No keeps your changes; saving them asks before it replaces the file.)")
                                 .arg(pathName_);
        // This question has no box for not asking again, because Yes loses work.
        if (ShowMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES)
            Reload();
        else
            watchEnabled_ = false;
    }
    checkState_ = 0;
}

void CSimpleDocument::Reload() {
    // OnOpenDocument resets the type to DOCTYPE_AUTO and sets encodingChosen_ from its argument,
    // so both are kept here and put back afterwards.
    const int type = type_;
    const QString path = pathName_;
    const bool chosen = encodingChosen_;
    const QScopedValueRollback<bool> reloading(reloading_, true);
    if (OnOpenDocument(path, GetReloadEncoding()))
        SetDocType(type);
    // An encoding the user chose stays the chosen one.
    encodingChosen_ = chosen;
    // The views are told even when opening failed, since the old contents are gone by then.
    UpdateAllViews(nullptr, HINT_RELOADED);
}

bool CSimpleDocument::IsFileAsRemembered() const { return fileStamp_.exists && FileStamp::Of(pathName_) == fileStamp_; }

bool CSimpleDocument::MayOverwrite(const QString& path) const {
    // Only the document's own file is compared with the stamp, which says nothing about other
    // files. The paths are compared as text, so the caller must pass an absolute one.
    if (pathName_.isEmpty() || path != pathName_ || !FileStamp::Of(path).WrittenSince(fileStamp_))
        return true;
    const QString question = QStringLiteral(
                                 "File %1\r\nhas been changed by another program since it was read.\r\n"
                                 "Do you want to replace it with the text of this window?")
                                 .arg(path);
    return ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The path is set and the old contents are dropped before the file is opened, so a failed open
// leaves an empty document that still carries the new path. The encoding reaches Serialize through
// openEncoding_, which goes back to ENCODING_AUTO after the load.
bool CSimpleDocument::OnOpenDocument(const QString& path, int encoding) {
    SetPathName(path);
    openEncoding_ = encoding;
    DeleteContents();
    QFile file;
    QString error;
    bool loaded = OpenRegularFileForReading(file, pathName_, &error);
    bool cancelled = false;
    if (loaded) {
        const QScopedValueRollback<bool> loading(loading_, true);
        try {
            Archive archive(file, Archive::Load);
            Serialize(archive);
        } catch (const OperationCancelled&) {
            // Kept apart from the failures, because the user who cancelled needs no message.
            cancelled = true;
            loaded = false;
        } catch (const ArchiveError& failure) {
            error = QString::fromUtf8(failure.what());
            loaded = false;
        } catch (const std::bad_alloc&) {
            error = QStringLiteral("Out of memory");
            loaded = false;
        }
    }
    openEncoding_ = ENCODING_AUTO;
    if (!loaded) {
        // Loading may have stopped halfway; the part already read must not pass for the file's
        // text.
        DeleteContents();
        fileStamp_ = FileStamp();
        if (!cancelled)
            ReportSaveLoadException(false, pathName_, error);
        return false;
    }
    encodingChosen_ = encoding != ENCODING_AUTO;
    fileStamp_ = FileStamp::Of(pathName_);
    SetModifiedFlag(false);
    // The type comes before Watch, which does nothing while the type is still DOCTYPE_OUTPUT.
    SetDocType(DOCTYPE_AUTO);
    Watch(true);
    return true;
}

// Lets `differs` read the file and returns its answer. A file that cannot be opened or read gives
// false as well, so false alone does not prove that the two are equal.
bool CSimpleDocument::CompareWithFile(const std::function<bool(Archive& archive, ProgressMeter& meter)>& differs,
                                      int bufferSize) {
    QFile file;
    if (!OpenRegularFileForReading(file, pathName_))
        return false;
    // The meter keeps only a reference to this function, so it must be a named variable declared
    // before the meter; the meter's destructor still calls it to report 0.
    const ProgressFunction report = [this](int percent) { ReportProgress(percent); };
    ProgressMeter meter(report);
    try {
        Archive archive(file, Archive::Load, bufferSize);
        return differs(archive, meter);
    } catch (const ArchiveError&) {
        return false;
    }
}

bool CSimpleDocument::DoSave(const QString& path, bool replace) {
    // The document's own write must not look like a change from outside.
    Watch(false);
    const bool saved = SaveUnderName(path, replace);
    // Runs after a failed or cancelled save too. After Save As it applies to the new path, and it
    // also takes up the watch again if the user had declined a reload.
    Watch(true);
    return saved;
}

// An empty path asks for the name and encoding through the prompt; a given path is used without
// asking and keeps the current encoding. With `replace` the document moves to the new name,
// without it only a copy is written.
bool CSimpleDocument::SaveUnderName(const QString& path, bool replace) {
    QString name = path;
    int encoding = encoding_;
    if (name.isEmpty()) {
        SaveAsRequest request;
        request.initialName = pathName_;
        if (replace && pathName_.isEmpty())
            request.initialName = ProposeSaveName(UnmarkedTitle(), GetDefaultExtension());
        request.replace = replace;
        request.encoding = encoding_;
        request.filterIds = kSaveFilterIds;
        const SaveAsPrompt& prompt = SaveAsPromptSlot();
        // No prompt installed, a cancelled prompt and an empty name all count as not saved, with
        // no message.
        if (!prompt || !prompt(request) || request.chosenName.isEmpty())
            return false;
        name = request.chosenName;
        encoding = request.encoding;
    }
    const bool hadPath = !pathName_.isEmpty();
    if (replace && !MayOverwrite(AbsolutePath(name)))
        return false;
    // OnSaveDocument takes no encoding, so the chosen one goes in through the member and the old
    // one is kept for the way back.
    const int previousEncoding = encoding_;
    encoding_ = encoding;
    const bool saved = OnSaveDocument(AbsolutePath(name), !replace);
    // A copy, and a save that failed, leave the document as it was.
    if (!replace || !saved)
        encoding_ = previousEncoding;
    if (!saved)
        return false;
    if (replace) {
        SetPathName(name);
        // Stamped after the write, so that the next check compares with the file as this save left
        // it.
        fileStamp_ = FileStamp::Of(pathName_);
        // The encoding picked in Save As is the user's choice from now on.
        encodingChosen_ = encodingChosen_ || path.isEmpty();
        // Only a document that gets its first file has its type reset; one that had a file keeps
        // its type, even under a new extension.
        if (!hadPath)
            SetDocType(DOCTYPE_AUTO);
    }
    return true;
}

bool CSimpleDocument::OnSaveDocument(const QString& path, bool copy) {
    QString error;
    bool written = false;
    try {
        written = WriteFileAtomically(
            path,
            [this](QIODevice& device) {
                Archive archive(device, Archive::Store);
                Serialize(archive);
                // What the archive still buffers has to reach the device before the callback
                // returns, or the end of the text would be missing.
                archive.Flush();
            },
            &error);
    } catch (const ArchiveError& failure) {
        error = QString::fromUtf8(failure.what());
    } catch (const std::bad_alloc&) {
        error = QStringLiteral("Out of memory");
    }
    if (!written) {
        ReportSaveLoadException(true, path, error);
        return false;
    }
    // A copy leaves the document's own file out of date, so the modified flag and the star stay.
    if (!copy) {
        SetModifiedFlag(false);
        UpdateTitleMark(false);
    }
    OnDocumentSaved(copy);
    return true;
}

bool CSimpleDocument::DoFileSave() {
    const QFileInfo file(pathName_);
    // A file that exists but cannot be written leads to Save As instead of an error. One that has
    // disappeared is simply written again under its name.
    if (pathName_.isEmpty() || (file.exists() && !file.isWritable()))
        return DoSave(QString(), true);
    return DoSave(pathName_, true);
}

int CSimpleDocument::AskToSaveChanges() const {
    if (!IsModified() || IsReadOnly())
        return IDOK;
    const QString name = pathName_.isEmpty() ? UnmarkedTitle() : pathName_;
    return ShowMessageBox(QStringLiteral("Save changes to %1?").arg(name), MB_YESNOCANCEL | MB_ICONEXCLAMATION);
}

bool CSimpleDocument::SaveModified() {
    const int answer = AskToSaveChanges();
    // True means the caller may go on. No lets it continue with the changes still unsaved, while a
    // failed save stops it just as Cancel does.
    return answer == IDYES ? DoFileSave() : answer != IDCANCEL;
}

bool CSimpleDocument::SaveModifiedBeforeClose() {
    if (changesDiscarded_)
        return true;
    const int answer = AskToSaveChanges();
    if (answer == IDYES)
        return DoFileSave();
    // Remembers a No, so that a second call during the same close does not ask again.
    changesDiscarded_ = answer == IDNO;
    return answer != IDCANCEL;
}

bool CSimpleDocument::SaveCopy() {
    savingCopy_ = true;
    // The title is put back whether or not the copy was written.
    const QString title = title_;
    const bool saved = DoSave(QString(), false);
    SetTitle(title);
    savingCopy_ = false;
    return saved;
}

namespace {

const char kMailProgram[] = "xdg-email";
const char kMailFolderPrefix[] = "velix-mail-";
// A copy stays this long for the mail program, which may read it late.
constexpr qint64 kMailCopyLifeSeconds = 24 * 60 * 60;

// The folders of copies sent before that have lived their time go.
void RemoveOldMailFolders() {
    const QDir temporary(QDir::tempPath());
    const QDateTime limit = QDateTime::currentDateTime().addSecs(-kMailCopyLifeSeconds);
    const QString pattern = QString::fromLatin1(kMailFolderPrefix) + QLatin1Char('*');
    for (const QFileInfo& folder : temporary.entryInfoList({pattern}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The temporary folder is shared, so a matching name is not enough: only real folders of
        // this user, untouched for a day, are removed. A link is left alone.
        if (folder.isDir() && !folder.isSymLink() && folder.ownerId() == ::getuid() && folder.lastModified() < limit)
            QDir(folder.absoluteFilePath()).removeRecursively();
    }
}

}  // namespace

QString CSimpleDocument::FindMailProgram() { return QStandardPaths::findExecutable(QString::fromLatin1(kMailProgram)); }

QString CSimpleDocument::MailProgramMissingText() {
    return QStringLiteral("No mail program: \"%1\" was not found in PATH (%2)")
        .arg(QString::fromLatin1(kMailProgram), qEnvironmentVariable("PATH"));
}

// Writes a copy into a new temporary folder and hands it to the mail program. The document keeps
// its path, encoding and modified flag, so unsaved changes are sent without being saved to its own
// file.
bool CSimpleDocument::SendByMail() {
    const QString program = FindMailProgram();
    if (program.isEmpty()) {
        ShowMessageBox(MailProgramMissingText(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    RemoveOldMailFolders();
    // A folder of its own (this user's only) keeps the file's name.
    QTemporaryDir folder(
        QDir(QDir::tempPath()).filePath(QString::fromLatin1(kMailFolderPrefix) + QStringLiteral("XXXXXX")));
    if (!folder.isValid()) {
        ReportSaveLoadException(true, QDir::tempPath(), folder.errorString());
        return false;
    }
    // The folder must outlive this function, because the mail program reads the copy later. The
    // failure paths below therefore remove it themselves, and a successful one is left to
    // RemoveOldMailFolders.
    folder.setAutoRemove(false);
    const QString name =
        pathName_.isEmpty() ? ProposeSaveName(title_, GetDefaultExtension()) : QFileInfo(pathName_).fileName();
    const QString copy = folder.filePath(name.endsWith(QLatin1Char('*')) ? name.chopped(1) : name);
    savingCopy_ = true;
    const QString title = title_;
    Watch(false);
    const bool saved = SaveUnderName(copy, false);
    Watch(true);
    SetTitle(title);
    savingCopy_ = false;
    if (!saved) {
        QDir(folder.path()).removeRecursively();
        return false;
    }
    // The mail program gets the file as one argument, never a command line.
    if (QProcess::startDetached(program, {QStringLiteral("--attach"), copy}))
        return true;
    // startDetached only tells whether the program started. If it did not, nobody will read the
    // copy, so its folder goes at once.
    ShowMessageBox(QStringLiteral("Cannot start %1").arg(program), MB_OK | MB_ICONEXCLAMATION);
    QDir(folder.path()).removeRecursively();
    return false;
}

// True means that the command belongs to the document, even when nothing was done because it is
// read-only or an output. Saving a copy stays possible for a read-only document.
bool CSimpleDocument::OnCommand(int id) {
    switch (id) {
    case ID_FILE_SAVE:
        if (!readOnly_)
            DoFileSave();
        return true;
    case ID_FILE_SAVE_AS:
        if (!readOnly_)
            DoSave(QString(), true);
        return true;
    case ID_FILE_SAVE_COPY_AS: SaveCopy(); return true;
    case ID_FILE_SEND_MAIL:
        if (GetDocType() != DOCTYPE_OUTPUT)
            SendByMail();
        return true;
    default: return false;
    }
}

// The result tells whether the command is known here; for an unknown one `enabled` is left
// untouched.
bool CSimpleDocument::UpdateCommand(int id, bool& enabled) const {
    switch (id) {
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS: enabled = !readOnly_; return true;
    case ID_FILE_SAVE_COPY_AS: enabled = true; return true;
    case ID_FILE_SEND_MAIL: enabled = GetDocType() != DOCTYPE_OUTPUT && !FindMailProgram().isEmpty(); return true;
    default: return false;
    }
}

bool CSimpleDocument::UpdateCommandState(int id, CommandState& state) const {
    if (!UpdateCommand(id, state.enabled))
        return false;
    // The tooltip is set only when the missing program is the reason for the disabled command, not
    // when the document is an output.
    if (id == ID_FILE_SEND_MAIL && GetDocType() != DOCTYPE_OUTPUT && FindMailProgram().isEmpty())
        state.tooltip = MailProgramMissingText();
    return true;
}

void CSimpleDocument::ReportSaveLoadException(bool saving, const QString& path, const QString& reason) {
    const QString text =
        saving ? QStringLiteral("Failed to save document %1.\n%2") : QStringLiteral("Failed to open document %1.\n%2");
    // Both values go in with one arg call, so a %2 that happens to be in the path is not replaced
    // by the reason.
    ShowMessageBox(text.arg(path, reason), MB_OK | MB_ICONEXCLAMATION);
}
