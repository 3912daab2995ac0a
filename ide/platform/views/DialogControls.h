#pragma once
// Controls of the environment's dialogs keep the numbers the environment
// gives them, so that code and tests can find a control by its number.
class QWidget;

void TagControl(QWidget* control, int id);
// Tags a control as it is made: `auto* ok = Tagged(new QPushButton(this), 1);`
template <class Control>
Control* Tagged(Control* control, int id) {
    TagControl(control, id);
    return control;
}
// The control's number, 0 when it has none.
int GetControlId(const QWidget* control);
// The first descendant of `parent` with this number, or null.
QWidget* FindControl(const QWidget* parent, int id);

// The dialog units of the environment's dialog templates in pixels of the
// widget's font: 4 horizontal units are an average character width, 8
// vertical units the font's height.
int DialogUnitsToPixelsX(const QWidget* widget, int units);
int DialogUnitsToPixelsY(const QWidget* widget, int units);
