#include "platform/Resources.h"

#include "platform/SharedHelpers.h"
#include "res/StringTable.h"

QString LoadResString(int id)
{
    const StringResource* entry = FindStringResource(id);
    return entry ? QString::fromUtf8(entry->text) : QString();
}

QString LoadStringLine(int id, int n)
{
    const QString text = LoadResString(id);
    if (n < 0)
        return text;
    QString line;
    GetStringLine(text, line, n);
    return line;
}
