#pragma once
// The main window of the environment: the menu bar of the mode and of the
// active document, the Standard and Navigate toolbars, the accelerators, the
// status bar, the five docking panes and the document area with its tabs. It
// receives the private messages of the worker threads and handles them on
// the user-interface thread, switches to and from the "Debug" layout, loads
// and saves the settings file, and decides whether the environment may
// close.
#include <QHash>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>

#include "platform/Commands.h"
#include "platform/Messages.h"
#include "res/CommandTable.h"
#include "shell/FrameMinimizeTray.h"

class CChildFrame;
class CDocumentArea;
class CFileChangeWatcher;
class CPartsBar;
class CProjectBar;
class CResizeBar;
class CSimpleDocument;
class CSourceDocument;
class CSimpleView;
class CSourceEditView;
class CVelixApp;
class CVelixStatusBar;
class FrameMessage;
class DocumentProgressWindow;
class QMdiSubWindow;
class QMenu;
class QSettings;
class QToolBar;
struct CommandRuleState;
struct DropdownNotification;

// The frame's toolbar resources by their numbers.
enum : int {
    IDR_NAVIGATE = 33112,
    IDR_MENU_IMAGES = 277,
};

class CTableDocument;
struct PrjSettingsContext;

// A window's rectangle made to fit the area: no larger than it, and moved
// into it as little as that takes.
QRect FitWindowToArea(const QRect& window, const QRect& area);

// The context of the project's settings pages in the mode.
PrjSettingsContext ProjectSettingsContext(bool developmentMode);
class CMainFrame : public CFrameMinimizeTray, public CommandTarget {
    Q_OBJECT

public:
    // What a message handler of another part of the environment does with
    // a message; the result is the message's answer.
    using MessageHandler = std::function<qintptr(FrameMessage& message)>;

    explicit CMainFrame(CVelixApp& app);
    ~CMainFrame() override;

    CVelixApp& GetApp() const { return app_; }
    CVelixStatusBar* GetStatusBar() const { return statusBar_; }
    CProjectBar* GetProjectBar() const { return projectBar_; }
    CPartsBar* GetPartsBar() const { return partsBar_; }
    CResizeBar* GetVariablesBar() const { return variablesBar_; }
    CResizeBar* GetProcessBar() const { return processBar_; }
    CResizeBar* GetCallStackBar() const { return callStackBar_; }
    QToolBar* GetStandardToolBar() const { return standardBar_; }
    QToolBar* GetNavigateToolBar() const { return navigateBar_; }
    CDocumentArea* GetMdiArea() const { return mdiArea_; }

    // The menu resource the menu bar shows now (128 to 132).
    int GetMenuResourceId() const { return menuId_; }
    // The top-level menus of the menu bar, in order.
    QList<QMenu*> GetMenus() const;

    // "VELIX", or the project's name, " - " and "VELIX".
    void SetProjectTitle(const QString& projectName);
    // 1 tabbed documents, 0 overlapping document windows.
    void SetDocumentTabMode(int mode);
    int GetDocumentTabMode() const { return documentTabMode_; }

    // Reads the settings file; the window keeps its place and size.
    void LoadSettings();
    // Writes the settings file; false (after telling the user) when it cannot.
    bool SaveSettings();

    // Opens a document window for a file: the source template's types and
    // tables; null when the file cannot be read.
    CChildFrame* OpenDocument(const QString& path);
    // The output window, opened when it is not; null when it cannot be.
    CChildFrame* ShowOutputWindow();
    CChildFrame* GetActiveChild() const;
    // The active window's view when it is a source view, else null.
    CSourceEditView* GetActiveSourceView() const;
    // The active editor view, a source or a table view; null without one.
    CSimpleView* GetActiveSimpleView() const;
    // The window of a document, or null when it is not open (any more).
    CChildFrame* FindDocumentFrame(const CSimpleDocument* document) const;
    // Activates the document's window and gives its first view the focus.
    void ActivateDocument(CSimpleDocument& document);
    QList<CChildFrame*> GetChildren() const;

    // Lets another part of the environment handle one of the private messages.
    void SetMessageHandler(int message, MessageHandler handler);
    // Switches the docking layout to (true) or from (false) "Debug".
    void SwitchDebugLayout(bool enter);
    bool IsInDebugLayout() const { return debugLayout_; }

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;
    // What the command rules read, taken from the environment now.
    CommandRuleState GetCommandRuleState() const;
    // A new untitled source document in a window of its own.
    CChildFrame* NewDocument();

    // The window layout's settings file (named after the layout key).
    static QSettings& LayoutSettings();

    // Files dropped at a point of the frame: added to the project when the
    // point lies in the project pane and a project is open, else opened.
    void DropFiles(const QStringList& files, const QPoint& at);

    // Leaves full-screen mode first.
    void MinimizeToTray() override;
    // Toggles full-screen mode (View/Full Screen).
    void ToggleFullScreen();
    void LeaveFullScreen();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The restored place and size within the screen the window is on.
    void KeepOnScreen();
    void CreateMenus();
    void ShowMenuBar(int menuId);
    void CreateToolBars();
    void CreateAccelerators();
    void CreatePanes();
    void ConnectHooks();
    // The monitor connection's dialogs, icon and sound (MonitorCommands.cpp).
    void ConnectMonitorHooks();
    bool RunMonitorCommand(int id);
    // Ends the link to the monitor, whatever stage it is in: a debug session
    // through the debugger, a link that is no session yet (a monitor that has
    // not announced its program) or a wait for the monitor at once.
    void EndMonitorLink();
    bool UpdateMonitorCommand(int id, CommandState& state);
    // Ties the workspace manager, the language documents, the navigation
    // history and the file-change watch to the document windows.
    void ConnectDocuments();
    void DisconnectDocuments();
    // Ties the project manager, the project and parts panes and the
    // desktop file to the windows.
    void ConnectProject();
    // Ties the debugger to its panes, the project and the tool runner.
    void ConnectDebugger();
    // Ties the monitor connection to its options, the debugger and the panes.
    void ConnectMonitor();
    // The analyzer: its windows, its commands and the replies of its views.
    void ConnectAnalyzer();
    bool RunAnalyzerCommand(int id);
    void ShowReport(CTableDocument& table, int kind, int column, const QString& text, bool activate);
    void FillActiveGroupMenus();
    void FillDebugRuleState(CommandRuleState& state) const;
    bool RunDebugCommand(int id);
    bool UpdateDebugCommand(int id, CommandState& state);
    void UpdateDebugPanes();
    void OnFileChanged(qintptr document, bool fromFocus);
    void UpdateTitle();
    void OnSubWindowActivated(QMdiSubWindow* window);
    void OnDropdown(const DropdownNotification& notification);
    void ShowTabContextMenu(QMdiSubWindow* window, const QPoint& at);
    bool HandleSwitchKey(QKeyEvent* key);
    qintptr HandleMessage(FrameMessage& message);
    void ProgramStatus(const QString& text);
    void UpdateIndicators();
    // Opens the file and selects the lines first to last (last -1: the first only).
    void OpenSourceAt(const QString& path, int first, int last = -1);
    bool CanClose();
    void WaitForJobEnd();
    CResizeBar* PaneOfCommand(int id) const;
    bool RunProjectCommand(int id);
    // Find in Files and Go To.
    void FindInFiles();
    void GoTo();
    CChildFrame* AddChild(std::unique_ptr<CSimpleDocument> document);

    CVelixApp& app_;
    CDocumentArea* mdiArea_;
    CVelixStatusBar* statusBar_ = nullptr;
    QToolBar* standardBar_ = nullptr;
    QToolBar* navigateBar_ = nullptr;
    CProjectBar* projectBar_ = nullptr;
    CPartsBar* partsBar_ = nullptr;
    CResizeBar* variablesBar_ = nullptr;
    CResizeBar* processBar_ = nullptr;
    CResizeBar* callStackBar_ = nullptr;
    QHash<int, QList<QMenu*>> menuBars_;
    QString baseTitle_;
    int menuId_ = 0;
    int documentTabMode_ = 1;
    bool debugLayout_ = false;
    QHash<int, MessageHandler> handlers_;
    // Ctrl+Tab: set while switching, with the window active when it began.
    bool switching_ = false;
    QPointer<QMdiSubWindow> switchStart_;
    QPointer<QMdiSubWindow> lastActive_;
    bool wasMaximized_ = false;
    // The number of the last untitled document (File/New).
    int untitledCount_ = 0;
    std::unique_ptr<CFileChangeWatcher> watcher_;
    std::unique_ptr<DocumentProgressWindow> documentProgress_;
    // Output that worker threads append, on its way to the output window.
    TextMailbox outputMail_;
};

// The main frame; null before it exists and after it is gone.
CMainFrame* GetMainFrame();
