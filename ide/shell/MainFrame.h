#pragma once
// The main window of the environment.
#include <QMainWindow>

class CVelixApp;

class CMainFrame : public QMainWindow {
    Q_OBJECT

public:
    explicit CMainFrame(const CVelixApp& app);
};
