/*
 * Collects the rows of a properties list in two parallel lists, one for the numbers and one for
 * the texts, which Add extends together so that one index serves both. A choice row keeps its
 * whole resource text and picks the shown line only when asked, so Choose needs to change nothing
 * but the line number. Readers taking a row number answer a bad one with an empty or neutral
 * value, except GetRow, which needs a valid row.
 */
#include "project/PropertyList.h"

#include "platform/Resources.h"
#include "platform/SharedHelpers.h"

void CPropertyList::Add(int label, const QString& text, bool choice, int value, int first, int last) {
    TYPE row;
    row.label = int16_t(label);
    row.choice = choice ? 1 : 0;
    row.value = value;
    row.first = first;
    row.last = last;
    rows_.append(row);
    texts_.append(text);
}

void CPropertyList::AddString(int label, const QString& text) { Add(label, text); }

void CPropertyList::AddNumber(int label, long number) { Add(label, QString::number(number)); }

void CPropertyList::AddResourceLine(int label, int id, int n) { Add(label, LoadStringLine(id, n)); }

void CPropertyList::AddChoice(int label, int id, int current, int first, int last) {
    Add(label, LoadResString(id), true, current, first, last);
}

int CPropertyList::GetItemValue(int row) const { return row >= 0 && row < rows_.size() ? rows_[row].value : 0; }

QString CPropertyList::GetLabelText(int row) const {
    if (row < 0 || row >= rows_.size())
        return {};
    return LoadStringLine(kNamesString, rows_[row].label);
}

QString CPropertyList::GetValueText(int row) const {
    if (row < 0 || row >= rows_.size())
        return {};
    if (!rows_[row].choice)
        return texts_[row];
    QString line;
    GetStringLine(texts_[row], line, rows_[row].value);
    return line;
}

QStringList CPropertyList::GetChoiceLines(int row) const {
    QStringList lines;
    if (!IsChoice(row))
        return lines;
    for (int n = rows_[row].first; n <= rows_[row].last; ++n) {
        QString line;
        GetStringLine(texts_[row], line, n);
        lines.append(line);
    }
    return lines;
}

int CPropertyList::GetChoiceIndex(int row) const { return IsChoice(row) ? rows_[row].value - rows_[row].first : -1; }

void CPropertyList::Choose(int row, int index) {
    if (!IsChoice(row) || index < 0 || index > rows_[row].last - rows_[row].first)
        return;
    rows_[row].value = rows_[row].first + index;
}
