#include "shell/VelixApp.h"

#include <QFileInfo>

bool IsDevelopmentModeName(const QString& programPath)
{
    // A name like "Velix.exe" loses its extension; "Velix" has none to lose.
    QString name = QFileInfo(programPath).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    return name.compare(QLatin1String("Velix"), Qt::CaseInsensitive) == 0;
}

CVelixApp::CVelixApp(const QString& programPath)
    : developmentMode_(IsDevelopmentModeName(programPath))
{
}
