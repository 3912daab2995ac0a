#pragma once
// The editor options: process-wide values that the editors and panes read on
// every use, set from the settings file and by the options sheet. Readers
// take a copy, so a worker thread never sees a half-changed set.
#include <QString>

#include <array>
#include <cstdint>

// The colours by their place in the settings file (COLORREF 0x00BBGGRR).
enum EditorColour : int {
    COLOUR_BREAKPOINT,
    COLOUR_DISABLED_BREAKPOINT,
    COLOUR_CURRENT_ERROR,
    COLOUR_RUNNING_PROCESS,
    COLOUR_COMMENT,
    COLOUR_KEYWORD,
    COLOUR_BOOKMARK,
    COLOUR_LABEL,
    COLOUR_CONTINUATION_COLUMN,
    COLOUR_STRING,
    COLOUR_WAITING_PROCESS,
    COLOUR_CLICKABLE_LINE,
    COLOUR_COUNT,
};

struct EditorOptions {
    std::array<int32_t, COLOUR_COUNT> colours = {
        0x0000FF, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x007F00, 0xFF0000,
        0xFFFF00, 0x00007F, 0xFFFF00, 0x000000, 0xFF00FF, 0x00007F,
    };
    int32_t tabSize = 6;
    // A file without unsaved changes changed on disk: 0 ask, 1 reload, 2 keep.
    int32_t externalChangeAnswer = 0;
    int32_t fontSize = 16;
    QString fontFace = QStringLiteral("Courier New");
    QString tableSeparator = QStringLiteral(",");
};

EditorOptions GetEditorOptions();
// Takes the set as a whole; a tab size below 1 is never taken (the old one stays).
void SetEditorOptions(const EditorOptions& options);

int GetTabSize();
void SetTabSize(int tabSize);
