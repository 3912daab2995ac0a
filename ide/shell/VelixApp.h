#pragma once
// The application object: the mode the environment runs in, chosen once from
// the name the program was started under.
#include <QString>

// True when the program name (without folder and extension) is "Velix" in
// any case: the development environment. Any other name: the analysis one.
bool IsDevelopmentModeName(const QString& programPath);

class CVelixApp {
public:
    explicit CVelixApp(const QString& programPath);

    bool IsDevelopmentMode() const { return developmentMode_; }
    // 128 in the development mode, 130 in the analysis mode.
    int GetMainFrameResourceId() const { return developmentMode_ ? 128 : 130; }
    // 273 in the development mode, 275 in the analysis mode.
    int GetStandardToolBarResourceId() const { return developmentMode_ ? 273 : 275; }

private:
    bool developmentMode_;
};
