#pragma once
// The workspace manager: between the user's files and the document windows.
// It keeps the recent-file and recent-project lists and mirrors them into
// the File and Project menus, opens a file with the right document type and
// encoding (a project file as a project), and opens a source at a line for
// every part of the environment that navigates, from any thread.
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

#include "editors/TextRange.h"
#include "platform/Commands.h"
#include "res/CommandTable.h"

class CSimpleDocument;
struct DocViewArrtibute;
class CSourceDocument;
class QMenu;
struct WorkspaceOptions;

// One recent file, and a request to open a file.
struct COpenFileInfo {
    QString path;
    int type = 0;       // DocumentType; 0 chooses by extension
    int encoding = -1;  // encoding index; -1 detects
};

// How many recent files and projects the menus keep: the numbers of each
// range of the catalogue.
enum : int { kMaxRecentEntries = 16 };
static_assert(ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST + 1 == kMaxRecentEntries &&
                  ID_PROJECT_MRU_LAST - ID_PROJECT_MRU_FIRST + 1 == kMaxRecentEntries,
              "each recent list has one command number per entry");

// What a document window shows: the selection and the scroll position.
struct DocumentWindowState {
    CSimpleDocument* document = nullptr;
    bool active = false;
    TextRange selection;
    int topLine = 0;
    int leftColumn = 0;
};

class CWorkspaceManager : public CommandTarget {
public:
    // What the manager asks of the document windows and the project; the
    // main frame and the project manager fill these in.
    struct Hooks {
        // The open document of a file among the tables (true) or among the
        // other documents (false), or null.
        std::function<CSimpleDocument*(const QString& path, bool table)> findDocument;
        // Opens a new document window for a file in the type (0: by
        // extension) and encoding (-1: detected); null when the file cannot
        // be opened (the document has told the user why).
        std::function<CSimpleDocument*(const QString& path, int type, int encoding)> openDocument;
        // Activates the document's first view.
        std::function<void(CSimpleDocument& document)> activate;
        // Selects lines in the document's first view, caret at the start.
        std::function<void(CSimpleDocument& document, int first, int last)> selectLines;
        // The open documents, in the order of their windows.
        std::function<QList<CSimpleDocument*>()> documents;
        // The document of the active document window, or null.
        std::function<CSimpleDocument*()> activeDocument;
        std::function<void(CSimpleDocument& document)> closeDocument;
        // Opens a project file; false when it could not be opened.
        std::function<bool(const QString& path, bool reportFailures)> openProject;
        // The menus to mirror the recent lists into (the menu bar shown now).
        std::function<QList<QMenu*>()> menus;
        // The document windows in the order of their documents, and giving
        // a document's window a selection and scroll position back.
        std::function<QList<DocumentWindowState>()> windowStates;
        std::function<void(const DocumentWindowState& state)> restoreWindowState;
        // The project and parts panes' selection: its text (a stored path or
        // a part's name) and kind (0 none, 1 to 9 entries, 10 to 16 parts).
        std::function<int(QString& text)> selectedItem;
        // The parts pane shows the selected part's source.
        std::function<void()> goToSelectedPart;
    };

    CWorkspaceManager();
    Hooks& GetHooks() { return hooks_; }

    // The options and lists it keeps (a block of the settings file).
    WorkspaceOptions& Options();

    void AddRecentFile(const COpenFileInfo& info);
    void AddRecentProject(const QString& path);
    QList<COpenFileInfo> GetRecentFiles() const;
    QStringList GetRecentProjects() const;
    // The entry of a recent-item command, or -1 when it shows none.
    int RecentFileIndex(int id) const;
    int RecentProjectIndex(int id) const;
    // Rebuilds the recent items of the menus the hook gives.
    void UpdateRecentMenus();
    // Mirrors one list into a menu (exposed for the menus' tests).
    static void UpdateRecentMenu(QMenu* menu, const QStringList& texts, int shown, int lastId);

    bool OpenRecentFile(int id);
    void OpenRecentProject(int id);
    // At start-up: the newest project, without failure reports.
    bool ReopenLastProject();

    // Opens a file: a project file as a project (no document), a table in a
    // table window, anything else as a source; a file that is open already
    // is activated instead of opened again. A path that names no regular
    // file is refused with "Can not open file".
    CSimpleDocument* OpenDocument(const COpenFileInfo& info);
    // Opens a source (relative paths against the project folder) and selects
    // the lines first .. last (-1: first only; first -1: none).
    CSimpleDocument* OpenSourceAt(const QString& path, int first, int last = -1);
    // Asks the main window to open a source at a line; any thread.
    static void PostOpenSource(const QString& path, int line);

    // Whether two paths name one file: the same file reached through
    // another spelling or a link is the same.
    static bool IsSameFile(const QString& a, const QString& b);

    // Which project entry a source the run-time monitor names is (by its
    // file name, without regard to case) and whether it is unchanged: 0 a
    // match, 1 an open document holds unsaved changes, 2 the checksum
    // differs, 3 no entry (or the file could not be read). `index` is the
    // matched entry, or the entry count. A checksum of 0 is not compared.
    int LocateProjectSource(const QString& name, int& index, uint32_t sum) const;

    CSourceDocument* GetActiveSourceDocument() const;
    // Updates the views of one document, or of every open one (null).
    void BroadcastUpdate(int hint, CSimpleDocument* document = nullptr);
    // Saves every modified document that has a path, without asking; false
    // when any of them could not be saved (the others are saved all the same).
    bool SaveModifiedDocuments();
    // Asks for each modified document; false when the user cancelled.
    bool SaveAllModifiedDocuments();
    // Before a build or debug job: asks when `prompt`, else saves silently;
    // false ends the command, as the job would read the old text.
    bool SaveForJob(bool prompt) { return prompt ? SaveAllModifiedDocuments() : SaveModifiedDocuments(); }
    // The same before the documents close: each is asked once, and a Cancel
    // keeps every document's changes for the next close.
    bool SaveAllModifiedDocumentsBeforeClose();
    void KeepAllChanges();
    // Closes every document, or all but the output window.
    void CloseDocuments(bool keepOutputWindow);

    // The open windows for the desktop file; returns the active one's index.
    int CollectViewAttributes(QList<DocViewArrtibute>& windows) const;
    // Opens the desktop file's windows again (when the option says so).
    void RestoreViewAttributes(const QList<DocViewArrtibute>& windows, int active);

    // The project pane's Open and Open Output File.
    void OpenSelected();
    void OpenSelectedOutput();
    // The Properties dialog of the selected entry or part.
    void ShowSelectedProperties();

    // The recent-item commands and Save All.
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

private:
    int TypeFromProject(const QString& path) const;

    Hooks hooks_;
};

CWorkspaceManager& GetWorkspaceManager();
