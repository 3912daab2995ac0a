#pragma once
// The About box: the environment's version, the compiler's version line once
// a compilation has run, the run-time component's description once the
// monitor has given one, and a link to the maker's web page that opens in
// the desktop's browser.
#include <QDialog>

class QLabel;

// The dialog's and its controls' numbers.
enum : int {
    IDD_ABOUTBOX = 100,
    IDC_ABOUT_VERSION = 1114,
    IDC_ABOUT_REMOTE_NAME = 1115,
    IDC_ABOUT_LINE_1 = 1116,
    IDC_ABOUT_LINE_2 = 1117,
    IDC_ABOUT_LINE_3 = 1118,
    IDC_ABOUT_COMPILER = 1191,
    IDC_ABOUT_LINK = 1075,
};

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    // `remoteDescription`: two lines, or empty when no component described itself.
    CAboutDlg(QWidget* parent, const QString& versionText, const QString& compilerVersion,
              const QString& remoteDescription);

    // The control with this number.
    QLabel* GetControl(int id) const;
};

// The maker's web page.
QString AboutWebAddress();
