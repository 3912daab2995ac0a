#include "shell/MainFrame.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <exception>

#include "editors/FileChangeWatcher.h"
#include "editors/FindInFiles.h"
#include "editors/NavigateHistory.h"
#include "editors/SourceDocument.h"
#include "editors/VelixDocument.h"
#include "editors/VelixTableDoc.h"
#include "editors/views/TableView.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/UserPrompts.h"
#include "platform/views/CommandManager.h"
#include "platform/views/ContextMenu.h"
#include "platform/views/ResizeBar.h"
#include "project/OutputWindowManager.h"
#include "project/ProjectManager.h"
#include "project/ToolRunner.h"
#include "project/views/ProjectPanes.h"
#include "project/views/VelixEditView.h"
#include "res/CommandTable.h"
#include "runtime/Debugger.h"
#include "runtime/MonitorConnection.h"
#include "runtime/views/DebugPanes.h"
#include "runtime/views/ProcessBar.h"
#include "shell/ChildFrame.h"
#include "shell/CommandIcons.h"
#include "shell/CommandRules.h"
#include "shell/DocumentArea.h"
#include "shell/DocumentProgressWindow.h"
#include "shell/DropdownToolButton.h"
#include "shell/SettingsFile.h"
#include "shell/VelixApp.h"
#include "shell/VelixStatusBar.h"
#include "shell/WorkspaceManager.h"

namespace {

QPointer<CMainFrame> mainFrame;

constexpr int kTitleStringDevelopment = 128;
constexpr int kTitleStringAnalysis = 130;
constexpr int kTableMenuId = 132;
constexpr int kDropdownMenuId = 155;
constexpr int kTabMenuId = 287;
constexpr int kStandardCaptionId = 243;
constexpr int kNavigateCaptionId = 242;
constexpr int kStopProcessQuestionId = 234;
constexpr int kProgramStatusHeaderId = 277;
constexpr int kCannotSaveFileId = 212;
constexpr char kLayoutKey[] = "ZELT.Velix.Interface.200";
constexpr char kWorkspaceSection[] = "Workspace";
constexpr char kDebugSection[] = "Debug";
// How long closing waits for a stopped job to end.
constexpr int kJobEndWaitMs = 10000;

}  // namespace

CMainFrame* GetMainFrame() { return mainFrame; }

QRect FitWindowToArea(const QRect& window, const QRect& area) {
    QRect fitted(window.topLeft(), window.size().boundedTo(area.size()));
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() + 1 - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() + 1 - fitted.height()));
    return fitted;
}

QSettings& CMainFrame::LayoutSettings() {
    static QSettings settings(QSettings::IniFormat, QSettings::UserScope, QLatin1String(kLayoutKey),
                              QCoreApplication::applicationName());
    return settings;
}

CMainFrame::CMainFrame(CVelixApp& app) : app_(app), mdiArea_(new CDocumentArea(this)) {
    mainFrame = this;
    setObjectName(QStringLiteral("mainframe"));
    setAcceptDrops(true);
    setDockOptions(QMainWindow::AllowTabbedDocks | QMainWindow::AnimatedDocks);
    setCentralWidget(mdiArea_);
    connect(mdiArea_, &CDocumentArea::subWindowActivated, this, &CMainFrame::OnSubWindowActivated);
    connect(mdiArea_, &CDocumentArea::tabContextMenuRequested, this, &CMainFrame::ShowTabContextMenu);
    SetDocumentTabMode(1);

    statusBar_ = new CVelixStatusBar(this);
    setStatusBar(statusBar_);
    // A first start takes most of what the desktop leaves free, so that the
    // toolbars show whole; later starts restore the last size below.
    const QRect available = screen()->availableGeometry();
    resize(available.size() * 9 / 10);
    move(available.center() - rect().center());
    CreateMenus();
    CreateToolBars();
    CreateAccelerators();
    CreatePanes();
    SetProjectTitle(QString());

    CommandManager& commands = GetCommandManager();
    commands.SetFrameTarget(this);
    commands.SetActiveViewProvider([]() -> CommandTarget* {
        CMainFrame* frame = GetMainFrame();
        CChildFrame* child = frame ? frame->GetActiveChild() : nullptr;
        return child ? dynamic_cast<CommandTarget*>(child->GetActiveView()) : nullptr;
    });
    commands.SetUpdateOnIdle(true);
    // The status-bar panes of the active view follow on idle as well.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &CMainFrame::UpdateIndicators);

    // The saved layout of the bars and panes replaces the initial one.
    QSettings& layout = LayoutSettings();
    restoreGeometry(layout.value(QStringLiteral("%1/geometry").arg(kWorkspaceSection)).toByteArray());
    restoreState(layout.value(QStringLiteral("%1/state").arg(kWorkspaceSection)).toByteArray());
    KeepOnScreen();

    SetMainFrameReceiver(this);
    ConnectHooks();
    ConnectDocuments();
    ConnectDebugger();
    ConnectAnalyzer();
    // The Navigate toolbar's buttons take their texts from the output window.
    PostToMainFrame(WM_UPDATE_NAVIGATE_BAR);
    qApp->installEventFilter(this);
}

CMainFrame::~CMainFrame() {
    qApp->removeEventFilter(this);
    SetMainFrameReceiver(nullptr);
    // The shared actions lose the keys of this frame's table.
    for (const Accelerator& accelerator : LoadAcceleratorResource(app_.GetMainFrameResourceId())) {
        if (QAction* action = GetCommandManager().FindAction(accelerator.command))
            action->setShortcuts({});
    }
    CommandManager& commands = GetCommandManager();
    commands.SetUpdateOnIdle(false);
    commands.SetFrameTarget(nullptr);
    commands.SetActiveViewProvider({});
    // A search still running stops before the windows it reports to go.
    CFindInFilesEngine& find = GetFindInFiles();
    find.Cancel();
    find.Wait();
    find.GetHooks() = CFindInFilesEngine::Hooks();
    COutputWindowManager::Hooks& output = GetOutputWindowManager().GetHooks();
    output = COutputWindowManager::Hooks();
    CToolRunner::Hooks& runner = GetToolRunner().GetHooks();
    runner.beep = {};
    runner.startProgress = {};
    runner.stopProgress = {};
    // The document windows go while the frame still stands.
    DisconnectDocuments();
    delete mdiArea_;
}

// ---- Menus, toolbars, accelerators, panes --------------------------------

void CMainFrame::CreateMenus() {
    menuBar()->setObjectName(QStringLiteral("menubar-%1").arg(ID_MENU_BAR));
    const int modeMenus[] = {app_.GetMainFrameResourceId(), app_.GetSourceTemplateResourceId(), kTableMenuId};
    for (int id : modeMenus) {
        QList<QMenu*>& menus = menuBars_[id];
        for (const MenuNode& top : LoadMenuResource(id)) {
            if (top.kind != MenuNode::Popup)
                continue;
            menus.append(GetCommandManager().BuildMenu(top.items, top.text, this));
        }
    }
    ShowMenuBar(app_.GetMainFrameResourceId());
}

void CMainFrame::ShowMenuBar(int menuId) {
    if (menuId == menuId_)
        return;
    menuId_ = menuId;
    menuBar()->clear();
    for (QMenu* menu : menuBars_.value(menuId))
        menuBar()->addMenu(menu);
    GetWorkspaceManager().UpdateRecentMenus();
}

QList<QMenu*> CMainFrame::GetMenus() const { return menuBars_.value(menuId_); }

void CMainFrame::CreateToolBars() {
    UseFallbackIconTheme();
    CommandManager& commands = GetCommandManager();
    // The menus show the pictures of the commands that have one.
    const auto picture = [this, &commands](int id) {
        QAction* action = commands.Action(id);
        action->setIcon(CommandIcon(style(), id, action->text()));
    };
    for (int id : LoadToolBarResource(IDR_MENU_IMAGES))
        picture(id);

    const auto fill = [this, &commands, &picture](QToolBar* bar, int resourceId) {
        for (int id : LoadToolBarResource(resourceId)) {
            if (id == 0) {
                bar->addSeparator();
                continue;
            }
            QAction* action = commands.Action(id);
            if (action->icon().isNull())
                picture(id);
            if (id == ID_EDIT_UNDO || id == ID_EDIT_REDO) {
                auto* button = new CDropdownToolButton(action, id, kDropdownMenuId, bar);
                connect(button, &CDropdownToolButton::dropdownRequested, this, &CMainFrame::OnDropdown);
                bar->addWidget(button);
                continue;
            }
            bar->addAction(action);
        }
    };
    standardBar_ = new QToolBar(LoadResString(kStandardCaptionId), this);
    standardBar_->setObjectName(QStringLiteral("toolbar-%1").arg(ID_VIEW_TOOLBAR));
    standardBar_->setIconSize(QSize(16, 15));
    fill(standardBar_, app_.GetStandardToolBarResourceId());
    addToolBar(Qt::TopToolBarArea, standardBar_);

    navigateBar_ = new QToolBar(LoadResString(kNavigateCaptionId), this);
    navigateBar_->setObjectName(QStringLiteral("toolbar-%1").arg(ID_NAVIGATE_TOOLBAR));
    navigateBar_->setIconSize(QSize(16, 15));
    navigateBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    navigateBar_->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    fill(navigateBar_, IDR_NAVIGATE);
    addToolBar(Qt::TopToolBarArea, navigateBar_);
    // Where both do not fit in one row (a small or scaled screen), the
    // navigate bar starts a row of its own instead of hiding its buttons.
    if (standardBar_->sizeHint().width() + navigateBar_->sizeHint().width() > width())
        insertToolBarBreak(navigateBar_);
}

void CMainFrame::CreateAccelerators() {
    CommandManager& commands = GetCommandManager();
    QHash<int, QList<QKeySequence>> keys;
    QList<int> order;
    for (const Accelerator& accelerator : LoadAcceleratorResource(app_.GetMainFrameResourceId())) {
        if (!keys.contains(accelerator.command))
            order.append(accelerator.command);
        keys[accelerator.command].append(QKeySequence::fromString(accelerator.keys, QKeySequence::PortableText));
    }
    for (int id : order) {
        QAction* action = commands.Action(id);
        action->setShortcuts(keys.value(id));
        action->setShortcutContext(Qt::WindowShortcut);
        // Keys reach the action through the frame even when no menu shows it.
        addAction(action);
    }
}

void CMainFrame::CreatePanes() {
    projectBar_ = new CProjectBar;
    projectBar_->CreatePane(this);
    addDockWidget(Qt::LeftDockWidgetArea, projectBar_);
    partsBar_ = new CPartsBar;
    partsBar_->CreatePane(this);
    addDockWidget(Qt::LeftDockWidgetArea, partsBar_);
    tabifyDockWidget(projectBar_, partsBar_);
    projectBar_->raise();
    const auto add = [this](CResizeBar* pane) {
        pane->CreatePane(this);
        addDockWidget(pane->GetDefaultArea(), pane);
        return pane;
    };
    variablesBar_ = add(new CVariablesBar);
    processBar_ = add(new CProcessBar);
    callStackBar_ = add(new CCallStackBar);
    tabifyDockWidget(variablesBar_, callStackBar_);
    variablesBar_->raise();
    for (CResizeBar* pane : {variablesBar_, processBar_, callStackBar_})
        pane->show();
    resizeDocks({projectBar_, processBar_},
                {projectBar_->GetDefaultSize().width(), processBar_->GetDefaultSize().width()}, Qt::Horizontal);
    // The watch and call-stack lists show several rows in a taller window.
    resizeDocks({variablesBar_}, {std::max(variablesBar_->GetDefaultSize().height(), height() / 4)}, Qt::Vertical);
}

// ---- Title, tabs, layout -------------------------------------------------

void CMainFrame::KeepOnScreen() {
    // A size saved on a larger screen, or a place on a screen that is gone,
    // is brought within what the desktop gives now.
    if (isMaximized() || isFullScreen())
        return;
    QScreen* shown = QGuiApplication::screenAt(geometry().center());
    if (!shown)
        shown = screen();
    // The window frame of a window manager surrounds the client area.
    const QMargins frame(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                         frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
    const QRect fitted = FitWindowToArea(frameGeometry(), shown->availableGeometry()).marginsRemoved(frame);
    if (fitted != geometry()) {
        resize(fitted.size());
        move(fitted.topLeft() - QPoint(frame.left(), frame.top()));
    }
}

void CMainFrame::SetProjectTitle(const QString& projectName) {
    const QString title = LoadResString(app_.IsDevelopmentMode() ? kTitleStringDevelopment : kTitleStringAnalysis);
    baseTitle_ = projectName.isEmpty() ? title : projectName + QStringLiteral(" - ") + title;
    UpdateTitle();
}

void CMainFrame::UpdateTitle() {
    // The active document's title follows the frame's own.
    const QMdiSubWindow* active = mdiArea_->activeSubWindow();
    const QString document = active ? active->windowTitle() : QString();
    setWindowTitle(document.isEmpty() ? baseTitle_ : baseTitle_ + QStringLiteral(" - ") + document);
}

void CMainFrame::SetDocumentTabMode(int mode) {
    documentTabMode_ = mode ? 1 : 0;
    mdiArea_->SetTabbed(documentTabMode_ != 0);
}

void CMainFrame::ShowTabContextMenu(QMdiSubWindow* window, const QPoint& at) {
    mdiArea_->setActiveSubWindow(window);
    CContextMenu menu(kTabMenuId);
    if (!menu.IsLoaded())
        return;
    // The group items the tab's place does not allow are left out.
    const std::pair<int, bool> groupItems[] = {
        {ID_WINDOW_TILE_HORZ, mdiArea_->CanNewGroup(true)},
        {ID_WINDOW_TILE_VERT, mdiArea_->CanNewGroup(false)},
        {ID_WINDOW_PREVIOUS_GROUP, mdiArea_->CanMoveToGroup(false)},
        {ID_WINDOW_NEXT_GROUP, mdiArea_->CanMoveToGroup(true)},
    };
    for (const auto& [id, allowed] : groupItems) {
        if (!allowed)
            menu.DeleteItem(id);
    }
    while (menu.GetItemCount() > 0 && menu.GetMenu()->actions().last()->isSeparator())
        menu.DeleteItem(menu.GetItemCount() - 1, MF_BYPOSITION);
    menu.Track(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x(), at.y(), this);
}

void CMainFrame::SwitchDebugLayout(bool enter) {
    if (enter == debugLayout_)
        return;
    QSettings& layout = LayoutSettings();
    const QString workspaceState = QStringLiteral("%1/state").arg(kWorkspaceSection);
    const QString debugState = QStringLiteral("%1/state").arg(kDebugSection);
    debugLayout_ = enter;
    if (enter) {
        layout.setValue(workspaceState, saveState());
        if (layout.contains(debugState)) {
            restoreState(layout.value(debugState).toByteArray());
            return;
        }
        projectBar_->hide();
        partsBar_->hide();
        for (CResizeBar* pane : {variablesBar_, processBar_, callStackBar_})
            pane->show();
        return;
    }
    layout.setValue(debugState, saveState());
    restoreState(layout.value(workspaceState).toByteArray());
}

// ---- Settings --------------------------------------------------------------

void CMainFrame::LoadSettings() {
    // Reading never moves or resizes the window. (A round trip through
    // saveGeometry would: before the window system has told its frame, the
    // restored place is off by a title bar's height.)
    const QRect geometry = this->geometry();
    const Qt::WindowStates windowStates = windowState();
    const QByteArray state = saveState();
    LoadSettingsFile(app_.GetSettingsPath(), GetSettings(), GetToolRunner());
    GetMonitorConnection().Options() = GetSettings().monitor;
    SetEditorOptions(GetSettings().editor);
    SetDocumentTabMode(GetSettings().documentTabMode);
    if (windowState() != windowStates)
        setWindowState(windowStates);
    if (!(windowStates & (Qt::WindowMaximized | Qt::WindowFullScreen)) && this->geometry() != geometry)
        setGeometry(geometry);
    restoreState(state);
    GetWorkspaceManager().UpdateRecentMenus();
}

bool CMainFrame::SaveSettings() {
    VelixSettings& settings = GetSettings();
    settings.editor = GetEditorOptions();
    settings.documentTabMode = documentTabMode_;
    settings.monitor = GetMonitorConnection().Options();
    QString error;
    if (SaveSettingsFile(app_.GetSettingsPath(), settings, GetToolRunner(), &error))
        return true;
    ShowMessageBox(LoadResString(kCannotSaveFileId)
                           .arg(app_.GetSettingsPath())
                           .replace(QStringLiteral("%s"), app_.GetSettingsPath()) +
                       QStringLiteral("\n") + error,
                   MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// ---- Documents -------------------------------------------------------------

CChildFrame* CMainFrame::AddChild(std::unique_ptr<CSimpleDocument> document) {
    // The first document, and one opened while a maximized one is active,
    // opens maximized.
    QMdiSubWindow* active = mdiArea_->activeSubWindow();
    const bool maximized = !active || active->isMaximized();
    // Tables show in the table view, everything else in the source view.
    auto* child = new CChildFrame(std::move(document), [](CSimpleDocument& shown) -> QWidget* {
        if (auto* table = dynamic_cast<CVelixTableDoc*>(&shown))
            return new CVelixTableView(*table);
        return new CVelixEditView(static_cast<CSourceDocument&>(shown));
    });
    // The frame's title follows the document's: a name given by the first
    // save, the '*' of unsaved changes.
    connect(child, &QWidget::windowTitleChanged, this, [this] { UpdateTitle(); });
    mdiArea_->addSubWindow(child);
    if (maximized)
        child->showMaximized();
    else
        child->show();
    mdiArea_->setActiveSubWindow(child);
    return child;
}

CChildFrame* CMainFrame::NewDocument() {
    // An untitled document is named after the source template's documents,
    // "text1", "text2", ..., until its first save.
    auto document = std::make_unique<CVelixDocument>();
    document->SetTitle(QStringLiteral("text%1").arg(++untitledCount_));
    document->SetNewFile(true);
    return AddChild(std::move(document));
}

CChildFrame* CMainFrame::OpenDocument(const QString& path) {
    return FindDocumentFrame(GetWorkspaceManager().OpenDocument({path, DOCTYPE_AUTO, ENCODING_AUTO}));
}

CChildFrame* CMainFrame::ShowOutputWindow() {
    for (CChildFrame* child : GetChildren()) {
        if (child->GetDocument().GetDocType() == DOCTYPE_OUTPUT) {
            mdiArea_->setActiveSubWindow(child);
            return child;
        }
    }
    auto document = std::make_unique<CVelixDocument>();
    document->SetDocType(DOCTYPE_OUTPUT);
    document->SetText(GetOutputWindowManager().GetText());
    return AddChild(std::move(document));
}

CChildFrame* CMainFrame::GetActiveChild() const { return qobject_cast<CChildFrame*>(mdiArea_->activeSubWindow()); }

QList<CChildFrame*> CMainFrame::GetChildren() const {
    QList<CChildFrame*> children;
    for (QMdiSubWindow* window : mdiArea_->subWindowList()) {
        if (auto* child = qobject_cast<CChildFrame*>(window))
            children.append(child);
    }
    return children;
}

void CMainFrame::OnSubWindowActivated(QMdiSubWindow* window) {
    // The menu bar follows the kind of the active document.
    auto* child = qobject_cast<CChildFrame*>(window);
    if (!child)
        ShowMenuBar(mdiArea_->subWindowList().isEmpty() ? app_.GetMainFrameResourceId() : menuId_);
    else if (child->GetDocument().GetDocType() == DOCTYPE_TABLE)
        ShowMenuBar(kTableMenuId);
    else
        ShowMenuBar(app_.GetSourceTemplateResourceId());
    UpdateTitle();
    if (!window)
        return;
    // A window activated outside Ctrl+Tab switching remembers the one before.
    if (!switching_ && child && lastActive_ && lastActive_ != window)
        child->SetPredecessor(lastActive_);
    lastActive_ = window;
}

void CMainFrame::OnDropdown(const DropdownNotification& notification) {
    // The arrows of Undo and Redo show the active view's lists of steps.
    if (CSourceEditView* view = GetActiveSourceView())
        view->ShowUndoList(notification.sourceId == ID_EDIT_UNDO, notification.rect);
}

CSourceEditView* CMainFrame::GetActiveSourceView() const {
    CChildFrame* child = GetActiveChild();
    return child ? qobject_cast<CSourceEditView*>(child->GetActiveView()) : nullptr;
}

CSimpleView* CMainFrame::GetActiveSimpleView() const {
    CChildFrame* child = GetActiveChild();
    return child ? dynamic_cast<CSimpleView*>(child->GetActiveView()) : nullptr;
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    event->acceptProposedAction();
    DropFiles(files, event->position().toPoint());
}

void CMainFrame::DropFiles(const QStringList& files, const QPoint& at) {
    // Files dropped on the project pane join the open project, each after
    // a question; anywhere else they open as documents.
    CProjectManager& manager = GetProjectManager();
    const QWidget* pane = projectBar_;
    if (manager.IsProjectOpen() && pane->isVisible() && pane->rect().contains(pane->mapFromGlobal(mapToGlobal(at)))) {
        activateWindow();
        for (const QString& file : files)
            manager.AddFile(file, true, 0);
        return;
    }
    for (const QString& file : files)
        app_.OpenDocumentFile(file);
}

// ---- Ctrl+Tab ----------------------------------------------------------------

bool CMainFrame::HandleSwitchKey(QKeyEvent* key) {
    const Qt::KeyboardModifiers modifiers = key->modifiers();
    const bool switchKey = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_F6;
    if (key->type() == QEvent::KeyPress) {
        QMdiSubWindow* active = mdiArea_->activeSubWindow();
        if (!switchKey || !(modifiers & Qt::ControlModifier) || (modifiers & Qt::AltModifier) || !active ||
            !active->isEnabled())
            return false;
        const bool backward = (modifiers & Qt::ShiftModifier) || key->key() == Qt::Key_Backtab;
        if (!switching_) {
            switching_ = true;
            switchStart_ = active;
            auto* child = qobject_cast<CChildFrame*>(active);
            if (!backward && child && child->GetPredecessor()) {
                mdiArea_->setActiveSubWindow(child->GetPredecessor());
                return true;
            }
        }
        if (backward)
            mdiArea_->activatePreviousSubWindow();
        else
            mdiArea_->activateNextSubWindow();
        return true;
    }
    if (!switching_ || switchKey || key->key() == Qt::Key_Shift)
        return false;
    // Letting Ctrl go fixes the new pair.
    switching_ = false;
    auto* now = qobject_cast<CChildFrame*>(mdiArea_->activeSubWindow());
    if (now && now->isEnabled() && switchStart_ && switchStart_ != now)
        now->SetPredecessor(switchStart_);
    switchStart_ = nullptr;
    lastActive_ = now;
    return false;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && isActiveWindow()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this && HandleSwitchKey(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return CFrameMinimizeTray::eventFilter(watched, event);
}

// ---- Hooks of the models -------------------------------------------------

namespace {

// Runs `work` on the frame's thread: at once there, queued from a worker.
void OnUiThread(QObject* frame, std::function<void()> work) {
    if (frame->thread() == QThread::currentThread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(frame, std::move(work), Qt::QueuedConnection);
}

CSourceEditView* FirstSourceView(CChildFrame* child) {
    if (!child)
        return nullptr;
    const QList<QWidget*> views = child->GetViews();
    return views.isEmpty() ? nullptr : qobject_cast<CSourceEditView*>(views.first());
}

}  // namespace

void CMainFrame::ConnectHooks() {
    CToolRunner::Hooks& runner = GetToolRunner().GetHooks();
    runner.beep = [this] { OnUiThread(this, [] { QApplication::beep(); }); };
    runner.startProgress = [this](int seconds) {
        OnUiThread(this, [this, seconds] { statusBar_->StartProgress(static_cast<unsigned>(seconds)); });
    };
    runner.stopProgress = [this] { OnUiThread(this, [this] { statusBar_->StopProgress(); }); };
    ConnectMonitorHooks();

    // Find in files reports from its own thread; the output window and the
    // status bar take its reports on this one.
    CFindInFilesEngine::Hooks& find = GetFindInFiles().GetHooks();
    find.reset = [](const QString& header) { GetOutputWindowManager().Reset(header); };
    find.appendText = [](const QString& text) { GetOutputWindowManager().AppendText(text); };
    find.addPoints = [](const QList<FoundLine>& lines) { GetOutputWindowManager().AddPoints(lines); };
    find.setProgress = [this](int percent) { statusBar_->SetProgress(percent); };

    COutputWindowManager::Hooks& output = GetOutputWindowManager().GetHooks();
    output.showOutputView = [this](const QString& text) {
        bool shown = false;
        CallOnUi([this, &text, &shown] {
            CChildFrame* child = ShowOutputWindow();
            if (!child)
                return;
            static_cast<CSourceDocument&>(child->GetDocument()).SetText(text);
            shown = true;
        });
        return shown;
    };
    output.appendToDocument = [this](const QString& text) {
        // What comes while the window is busy goes in as one change.
        if (!outputMail_.Put(text))
            return;
        OnUiThread(this, [this] {
            const QString text = outputMail_.Take();
            for (CChildFrame* child : GetChildren()) {
                if (child->GetDocument().GetDocType() == DOCTYPE_OUTPUT)
                    static_cast<CSourceDocument&>(child->GetDocument()).AppendText(text, 0);
            }
        });
    };
    output.setStatusText = [this](const QString& text) {
        OnUiThread(this, [this, text] { statusBar_->showMessage(text); });
    };
    output.openSourceAt = [this](const QString& file, int firstLine, int lastLine) {
        OnUiThread(this, [this, file, firstLine, lastLine] { OpenSourceAt(file, firstLine, lastLine); });
    };
    output.setNavigateBarTexts = [this](const NavigateBarTexts& texts) {
        OnUiThread(this, [texts] {
            CommandManager& commands = GetCommandManager();
            const std::pair<int, QString> buttons[] = {
                {ID_PREVIOUS_ERROR, texts.previous},     {ID_NEXT_ERROR, texts.next},
                {ID_ERROR_DEPENDENCE, texts.dependence}, {ID_NAVIGATE_BACKWARD, texts.backward},
                {ID_NAVIGATE_FORWARD, texts.forward},
            };
            for (const auto& [id, text] : buttons) {
                if (!text.isEmpty())
                    commands.Action(id)->setIconText(text);
            }
        });
    };
}

// ---- Private messages --------------------------------------------------------

void CMainFrame::SetMessageHandler(int message, MessageHandler handler) {
    if (handler)
        handlers_.insert(message, std::move(handler));
    else
        handlers_.remove(message);
}

bool CMainFrame::event(QEvent* event) {
    if (event->type() != FrameMessage::EventType())
        return CFrameMinimizeTray::event(event);
    auto& message = static_cast<FrameMessage&>(*event);
    try {
        HandleMessage(message);
    } catch (const std::exception& error) {
        // One failing handler must not end the program.
        AppendOutputLine(QString::fromLocal8Bit(error.what()));
    }
    return true;
}

qintptr CMainFrame::HandleMessage(FrameMessage& message) {
    // Another part of the environment may have taken the message over.
    if (const MessageHandler handler = handlers_.value(message.GetMessage()))
        return handler(message);
    const QString text = message.GetText() ? *message.GetText() : QString();
    switch (message.GetMessage()) {
    case WM_JOB_UPDATE:
        // Buttons, menus and panes show the new state at once.
        GetCommandManager().UpdateActions();
        return 0;
    case WM_UPDATE_DOCUMENTS:
        for (CChildFrame* child : GetChildren()) {
            CSimpleDocument* document = &child->GetDocument();
            if (message.GetLParam() == 0 || message.GetLParam() == reinterpret_cast<qintptr>(document))
                document->UpdateAllViews(nullptr, static_cast<int>(message.GetWParam()));
        }
        return 0;
    case WM_DEBUG_LAYOUT: SwitchDebugLayout(message.GetWParam() != 0); return 0;
    case WM_PROGRAM_STATUS: ProgramStatus(text); return 0;
    case WM_CALL_STACK: callStackBar_->show(); return 0;
    case WM_OPEN_PROJECT_SOURCE: {
        const CProject& project = GetProjectManager().Project();
        const int index = static_cast<int>(message.GetWParam());
        if (!GetProjectManager().IsProjectOpen() || index < 0 || index >= project.GetEntryCount())
            return 0;
        GetProjectManager().SetProjectDirectory();
        OpenSourceAt(project.GetEntryPath(index), static_cast<int>(message.GetLParam()));
        return 0;
    }
    case WM_UPDATE_NAVIGATE_BAR: GetOutputWindowManager().UpdateNavigateBar(); return 0;
    case WM_OPEN_SOURCE_AT: OpenSourceAt(text, static_cast<int>(message.GetLParam())); return 0;
    case WM_FILE_CHANGED: OnFileChanged(message.GetWParam(), message.GetLParam() != 0); return 0;
    default:
        // The payload goes with the event.
        return 0;
    }
}

void CMainFrame::ProgramStatus(const QString& text) {
    COutputWindowManager& output = GetOutputWindowManager();
    output.ShowOutputView();
    const int lineBefore = output.GetLineCount();
    output.AppendString(kProgramStatusHeaderId);
    // The monitor's text ends with a line break of its own.
    output.AppendText(text.left(text.size() - 1));
    for (CChildFrame* child : GetChildren()) {
        if (child->GetDocument().GetDocType() != DOCTYPE_OUTPUT)
            continue;
        if (CSourceEditView* view = FirstSourceView(child)) {
            view->GetEditor().SetFollowEnd(false);
            view->ScrollToLine(lineBefore);
        }
    }
}

void CMainFrame::OpenSourceAt(const QString& path, int first, int last) {
    GetWorkspaceManager().OpenSourceAt(path, first, last);
}

// ---- Status-bar panes ----------------------------------------------------------

void CMainFrame::UpdateIndicators() {
    UpdateDebugPanes();
    // A pane the active view does not enable is empty; an enabled one shows
    // the view's text, else its own.
    const CommandManager& commands = GetCommandManager();
    for (int id : {ID_INDICATOR_CARET, ID_INDICATOR_ENCODING, ID_INDICATOR_COLUMN, ID_INDICATOR_OVR}) {
        const CommandState state = commands.QueryState(id);
        const QString text = !state.enabled ? QString() : state.text.isEmpty() ? LoadResString(id) : state.text;
        if (statusBar_->GetPaneText(id) != text)
            statusBar_->SetPaneText(id, text);
    }
}

// ---- Closing -------------------------------------------------------------------

void CMainFrame::WaitForJobEnd() {
    // The worker may still ask the user something: keep handling events.
    QElapsedTimer waited;
    waited.start();
    CToolRunner& runner = GetToolRunner();
    while (!runner.IsIdle() && waited.elapsed() < kJobEndWaitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
}

void CMainFrame::LeaveFullScreen() {
    if (isFullScreen())
        wasMaximized_ ? showMaximized() : showNormal();
}

void CMainFrame::ToggleFullScreen() {
    if (isFullScreen()) {
        LeaveFullScreen();
        return;
    }
    wasMaximized_ = isMaximized();
    showFullScreen();
}

void CMainFrame::MinimizeToTray() {
    LeaveFullScreen();
    CFrameMinimizeTray::MinimizeToTray();
}

bool CMainFrame::CanClose() {
    LeaveFullScreen();
    CToolRunner& runner = GetToolRunner();
    const bool debugging = runner.GetHooks().debuggerInSession && runner.GetHooks().debuggerInSession();
    if (!runner.IsIdle() || debugging) {
        if (ShowMessageBox(LoadResString(kStopProcessQuestionId), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
            return false;
    }
    // A job still running is stopped and waited for, so that no worker
    // outlives the windows it reports to.
    if (IsBuildJob(runner.GetJobKind()))
        runner.StopBuild();
    // Any link to the monitor ends, a session or one whose monitor never
    // announced its program; its worker ends when the link closes.
    else if (!runner.IsIdle() || debugging || GetMonitorConnection().CanDisconnect())
        EndMonitorLink();
    WaitForJobEnd();
    if (!runner.IsIdle()) {
        AppendOutputLine(QStringLiteral("The running job did not end; the environment stays open."));
        return false;
    }
    // Every document is asked about its changes once, before the project
    // writes its desktop while the windows still stand.
    CWorkspaceManager& workspace = GetWorkspaceManager();
    if (!workspace.SaveAllModifiedDocumentsBeforeClose())
        return false;
    if (!GetProjectManager().CloseProject()) {
        workspace.KeepAllChanges();
        return false;
    }
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!CanClose()) {
        event->ignore();
        return;
    }
    QSettings& layout = LayoutSettings();
    if (debugLayout_)
        SwitchDebugLayout(false);
    layout.setValue(QStringLiteral("%1/geometry").arg(kWorkspaceSection), saveGeometry());
    layout.setValue(QStringLiteral("%1/state").arg(kWorkspaceSection), saveState());
    layout.sync();
    // Each document window asks about its unsaved changes; one the user keeps
    // open keeps the environment open too.
    mdiArea_->closeAllSubWindows();
    // A closed window leaves (and its file joins the recent files) only
    // when its deferred deletion comes: it comes now, before the settings
    // are saved.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SaveSettings();
    if (!mdiArea_->subWindowList().isEmpty()) {
        GetWorkspaceManager().KeepAllChanges();
        event->ignore();
        return;
    }
    event->accept();
}
