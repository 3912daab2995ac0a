#pragma once
// When the main frame's and the application's commands are enabled: one
// rule per command number, read from a snapshot of the state of the project
// manager, the tool runner, the debugger, the monitor connection, the
// analyzer and the output window. The frame takes the snapshot at each
// update pass; the rules themselves touch nothing.
#include <cstdint>
#include <optional>

struct CommandRuleState {
    bool projectOpen = false;
    int entryCount = 0;  // the project's entries, the project file included
    int32_t job = 0;     // the tool runner's job kind; 0 idle
    bool debugSession = false;
    // The debugger counts sent commands or variable requests without answer.
    bool pending = false;
    bool callStackPending = false;
    bool connected = false;
    int listenState = 0;
    bool analyzerSession = false;
    int bookmarkCount = 0;
    bool outputHasMessages = false;
    bool canGoToDependence = false;
    int backCount = 0;     // navigation history
    int forwardCount = 0;  // navigation history
    int recentFileCount = 0;
    int recentProjectCount = 0;
    bool variablesPaneVisible = false;
    // The process pane's selection holds a task, or its first group is selected.
    bool processSelection = false;
    bool localConnection = false;
    // The document windows: tabbed groups or overlapping windows, how many
    // there are, and the group moves the active window's place allows.
    bool tabbedDocuments = true;
    int documentWindows = 0;
    bool canNewHorizontalGroup = false;
    bool canNewVerticalGroup = false;
    bool hasPreviousGroup = false;
    bool hasNextGroup = false;
};

// The command numbers of the main frame and the application.
enum : int {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_PRINT_SETUP = 57606,
    ID_APP_EXIT = 57665,
    ID_APP_ABOUT = 57664,
    ID_FILE_SAVE_ALL = 32772,
    ID_FILE_OPTIONS = 32789,
    ID_NEXT_ERROR = 32790,
    ID_PREVIOUS_ERROR = 32791,
    ID_ERROR_DEPENDENCE = 32792,
    ID_GO_TO = 32795,
    ID_REMOVE_ALL_BREAKPOINTS = 32798,
    ID_EDIT_BREAKPOINTS = 32799,
    ID_NEXT_BOOKMARK = 32802,
    ID_PREVIOUS_BOOKMARK = 32803,
    ID_CLEAR_BOOKMARKS = 32804,
    ID_QUICK_WATCH = 32805,
    ID_PROJECT_NEW = 32870,
    ID_PROJECT_OPEN = 32871,
    ID_PROJECT_CLOSE = 32872,
    ID_PROJECT_SETTINGS = 32874,
    ID_PROJECT_ADD_NEW = 32892,
    ID_PROJECT_ADD_FILES = 32893,
    ID_PROJECT_CONFIGURATIONS = 32894,
    ID_BUILD_CLEAN = 32895,
    ID_BUILD_CONFIGURE = 32897,
    ID_BUILD_STOP = 32898,
    ID_BUILD_REBUILD_ALL = 32899,
    ID_POPUP_NEW_PROJECT = 32908,
    ID_POPUP_OPEN_PROJECT = 32909,
    ID_POPUP_CONFIGURE = 32910,
    ID_POPUP_ADD_FILES = 32911,
    ID_POPUP_NEW_FOLDER = 32912,
    ID_POPUP_SETTINGS = 32913,
    ID_POPUP_CLOSE_PROJECT = 32914,
    ID_POPUP_OPEN = 32915,
    ID_POPUP_COMPILE = 32916,
    ID_POPUP_OPEN_OUTPUT = 32917,
    ID_POPUP_REMOVE = 32918,
    ID_POPUP_PROPERTIES = 32919,
    ID_CONNECTION_PROPERTIES = 32921,
    ID_DISCONNECT = 32922,
    ID_CONNECT = 32923,
    ID_DEBUG_GO = 32924,
    ID_DEBUG_STEP_OUT = 32927,
    ID_DEBUG_BREAK = 32928,
    ID_DEBUG_STOP = 32929,
    ID_PROGRAM_STATUS = 32930,
    ID_PROCESS_NEW_GROUP = 32931,
    ID_PROCESS_SHOW_SOURCE = 32935,
    ID_PROCESS_GO = 32936,
    ID_PROCESS_STEP_OUT = 32939,
    ID_KEYBOARD_MAP = 32942,
    ID_INSERT_TASKS_FIRST = 32945,
    ID_INSERT_TASKS_LAST = 32960,
    ID_ACTIVE_GROUP_RUNNING = 32961,
    ID_ACTIVE_GROUP_FIRST = 32962,
    ID_ACTIVE_GROUP_LAST = 32977,
    ID_FIND_IN_FILES = 32984,
    ID_START_PERFORMANCE = 32985,
    ID_STOP_SESSION = 32986,
    ID_VIEW_TRACE = 32987,
    ID_BUILD_JUMP_INFO = 32988,
    ID_START_CORRECTNESS = 32993,
    ID_ERRORS_REPORT = 32994,
    ID_FULL_ERRORS_TABLE = 32995,
    ID_CALL_STACK_REQUEST = 33004,
    ID_LOCAL_CONNECTION = 33110,
    ID_WORKING_DIRECTORY = 33111,
    ID_VIEW_PROJECT_BAR = 32861,
    ID_VIEW_PARTS = 32862,
    ID_VIEW_VARIABLES = 32863,
    ID_VIEW_PROCESS_BAR = 32864,
    ID_VIEW_OUTPUT = 32865,
    ID_VIEW_FULL_SCREEN = 32867,
    ID_VIEW_NAVIGATE_BAR = 32868,
    ID_VIEW_CALL_STACK = 32869,
    ID_WINDOW_CLOSE_ALL = 32940,
    ID_WINDOW_CLOSE_OTHERS = 33115,
    ID_WINDOW_TILE_HORZ = 57651,
    ID_WINDOW_TILE_VERT = 57652,
    ID_WINDOW_PREVIOUS_GROUP = 33116,
    ID_WINDOW_NEXT_GROUP = 33117,
    ID_WINDOWS_DIALOG = 33113,
};

// Whether the command is enabled in that state; no value for a number that
// is not one of the main frame's or the application's commands.
std::optional<bool> IsMainCommandEnabled(int id, const CommandRuleState& state);
