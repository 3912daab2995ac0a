#include "platform/Commands.h"

#include "platform/Resources.h"

QString GetCommandPrompt(int id) { return LoadStringLine(id, 0); }
QString GetCommandTooltip(int id) { return LoadStringLine(id, 1); }
