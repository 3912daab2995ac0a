#pragma once
// The rows of the properties dialog, without windows: each row a name (a
// line of the names string) and a value, which is a text, a number, a line
// of a string resource, or a choice among lines of a string resource that
// the user may change. The caller adds the rows and reads a choice back.
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class CPropertyList {
public:
    struct TYPE {
        int16_t label = 0;   // line of the names string
        uint8_t choice = 0;  // 1: the value is a line the user may change
        int value = 0;       // a choice row's line shown
        int first = 0;       // a choice row's first and last line offered
        int last = 0;
    };

    // The string whose lines name the rows.
    static constexpr int kNamesString = 165;
    // The dialog shows at least this many rows, empty ones at the end.
    static constexpr int kShownRows = 8;

    void AddString(int label, const QString& text);
    void AddNumber(int label, long number);
    // Line n of the string resource, or all of it when n is negative.
    void AddResourceLine(int label, int id, int n);
    void AddChoice(int label, int id, int current, int first, int last);

    int GetRowCount() const { return int(rows_.size()); }
    const TYPE& GetRow(int row) const { return rows_[row]; }
    // The row's value field: the chosen line of a choice row; 0 otherwise or
    // for a row that does not exist.
    int GetItemValue(int row) const;

    // What the dialog shows: the row's name and its value text.
    QString GetLabelText(int row) const;
    QString GetValueText(int row) const;
    bool IsChoice(int row) const { return row >= 0 && row < rows_.size() && rows_[row].choice; }
    // A choice row's lines first to last, and the offered line now shown.
    QStringList GetChoiceLines(int row) const;
    int GetChoiceIndex(int row) const;
    // Chooses the offered line at `index` (0 is the first line offered).
    void Choose(int row, int index);

private:
    void Add(int label, const QString& text, bool choice = false, int value = 0, int first = 0, int last = 0);

    QList<TYPE> rows_;
    QStringList texts_;  // the value text, or a choice row's whole resource text
};
