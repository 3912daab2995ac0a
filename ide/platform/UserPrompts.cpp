/*
 * Keeps one replaceable handler for message boxes and one for output lines, and looks it up on
 * every call, so installing another takes effect from the next call on.
 */
#include "platform/UserPrompts.h"

#include <QDebug>

namespace {

// Built on first use, so a handler can be installed even during static initialisation.
MessageBoxHandler& MessageBoxSlot() {
    static MessageBoxHandler handler;
    return handler;
}

OutputLineHandler& OutputLineSlot() {
    static OutputLineHandler handler;
    return handler;
}

}  // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) { MessageBoxSlot() = std::move(handler); }
void SetOutputLineHandler(OutputLineHandler handler) { OutputLineSlot() = std::move(handler); }

int ShowMessageBox(const QString& text, unsigned type, int* dontAsk) {
    if (MessageBoxSlot())
        return MessageBoxSlot()(text, type, dontAsk);
    return IDCANCEL;
}

void AppendOutputLine(const QString& line) {
    if (OutputLineSlot()) {
        OutputLineSlot()(line);
        return;
    }
    qInfo().noquote() << line;
}
