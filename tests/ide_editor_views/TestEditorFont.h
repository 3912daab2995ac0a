#pragma once
// The editor font of the view tests: a face every test machine has, at the
// size a test names, for as long as the object lives; the options it
// replaced come back after.
#include <QString>

#include "editors/EditorOptions.h"

class TestEditorFont {
public:
    explicit TestEditorFont(int size) : saved_(GetEditorOptions()) {
        EditorOptions options = saved_;
        options.fontFace = QStringLiteral("DejaVu Sans Mono");
        options.fontSize = size;
        SetEditorOptions(options);
    }
    ~TestEditorFont() { SetEditorOptions(saved_); }
    TestEditorFont(const TestEditorFont&) = delete;
    TestEditorFont& operator=(const TestEditorFont&) = delete;

private:
    EditorOptions saved_;
};
