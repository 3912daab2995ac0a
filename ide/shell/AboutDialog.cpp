/*
 * Builds the About dialog as one column of labels from texts the caller passes in. AddLabel stores
 * a number on the labels that can be looked up, and GetControl finds them again by that number.
 * The constructor does all the filling and the class keeps no copy of the texts, so changed
 * versions show up only in a newly made dialog.
 */
#include "shell/AboutDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/SharedHelpers.h"

namespace {

const char kLegalNotice[] = "Copyright (C) the Velix developers. All rights reserved.";
const char kOrganisation[] = "The Velix project";

QLabel* AddLabel(QVBoxLayout* layout, QWidget* parent, int id, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setProperty("velixId", id);
    label->setObjectName(QStringLiteral("control-%1").arg(id));
    layout->addWidget(label);
    return label;
}

}  // namespace

QString AboutWebAddress() { return QStringLiteral("https://velix.example.org/"); }

CAboutDlg::CAboutDlg(QWidget* parent, const QString& versionText, const QString& compilerVersion,
                     const QString& remoteDescription)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Velix"));
    setObjectName(QStringLiteral("dialog-%1").arg(IDD_ABOUTBOX));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("VELIX interface"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    AddLabel(layout, this, IDC_ABOUT_VERSION, versionText);
    AddLabel(layout, this, IDC_ABOUT_COMPILER, compilerVersion);
    // A described remote component takes the two upper lines; the legal
    // notice and the organisation move down by two.
    QStringList lines = {QString(), QString::fromLatin1(kLegalNotice), QString::fromLatin1(kOrganisation), QString()};
    // Both forms of the list hold four entries, which the loop below relies on. Without a
    // description the legal notice has index 1 and lands in IDC_ABOUT_LINE_1; with one it has
    // index 2 and lands in IDC_ABOUT_LINE_2.
    if (!remoteDescription.isEmpty()) {
        QString first;
        QString second;
        GetStringLine(remoteDescription, first, 0);
        GetStringLine(remoteDescription, second, 1);
        lines = {first, second, QString::fromLatin1(kLegalNotice), QString::fromLatin1(kOrganisation)};
    }
    const int ids[] = {IDC_ABOUT_REMOTE_NAME, IDC_ABOUT_LINE_1, IDC_ABOUT_LINE_2, IDC_ABOUT_LINE_3};
    for (int i = 0; i < 4; ++i)
        AddLabel(layout, this, ids[i], lines.at(i));
    layout->addWidget(new QLabel(QStringLiteral("For more info please visit website:"), this));
    // The desktop's browser opens the link.
    QLabel* link =
        AddLabel(layout, this, IDC_ABOUT_LINK, QStringLiteral("<a href=\"%1\">%1</a>").arg(AboutWebAddress()));
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // The label then opens the address itself instead of emitting linkActivated, which nothing
    // here is connected to.
    link->setOpenExternalLinks(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

// Labels made without AddLabel have no velixId, which reads as 0 and so matches no number in the
// enum. A number no label carries gives null.
QLabel* CAboutDlg::GetControl(int id) const {
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label->property("velixId").toInt() == id)
            return label;
    }
    return nullptr;
}
