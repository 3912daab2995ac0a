/*
 * Keeps a control's number in a dynamic property of the widget, finds controls by it, and converts
 * dialog units to pixels from the widget's font.
 */
#include "platform/views/DialogControls.h"

#include <QFontMetrics>
#include <QVariant>
#include <QWidget>

namespace {
const char* const kControlIdProperty = "velixControlId";
}

void TagControl(QWidget* control, int id) { control->setProperty(kControlIdProperty, id); }

// An untagged widget has no such property, and the invalid variant converts to 0.
int GetControlId(const QWidget* control) { return control->property(kControlIdProperty).toInt(); }

QWidget* FindControl(const QWidget* parent, int id) {
    const QList<QWidget*> children = parent->findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (GetControlId(child) == id)
            return child;
    }
    return nullptr;
}

// Both divisions round: an advance of 364 gives (14 + 1) / 2 = 7, and 50 units give 352 / 4 = 88.
int DialogUnitsToPixelsX(const QWidget* widget, int units) {
    const QFontMetrics metrics(widget->font());
    // The templates' base unit: the average width of the Latin letters.
    const int average =
        (metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) /
        2;
    return (units * average + 2) / 4;
}

int DialogUnitsToPixelsY(const QWidget* widget, int units) {
    return (units * QFontMetrics(widget->font()).height() + 4) / 8;
}
