#pragma once
// The rows of the watched-variables pane, on the pane's list model: one row
// per watched expression with its value, and last the empty input row into
// which a new expression is typed. A row's item data is the number of
// columns it uses (2 for a single value, fields + 1 for a split one); its
// check state is 1 for a watched row with a current value, 0 for one not
// watched or waiting for its value, and 3 for the input row.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "project/DesktopFile.h"

class CLinesListModel;

enum : int { kWatchSingleValue = 2, kWatchNewColumnWidth = 100 };

class CWatchList {
public:
    explicit CWatchList(CLinesListModel& model);

    // Asks for a row's value (the pane posts the request to the main frame).
    std::function<void(int row)> requestValue;
    // The columns changed; the view fits their widths.
    std::function<void()> columnsChanged;

    CLinesListModel& Model() const { return model_; }
    // Adds the input row to an empty list and sets the columns.
    void Initialize();
    int GetInputRow() const;
    bool IsInputRow(int row) const { return row == GetInputRow(); }

    // Sets, replaces or removes (empty text) the expression of a row.
    void SetWatchExpression(int row, const QString& text);
    // A check box was clicked: a watched row asks for its value, an
    // unwatched one loses it.
    void OnCheckChanged(int row, int newState);
    // Deletes a row other than the input row; false when it cannot.
    bool DeleteRow(int row);
    // Leaves only the input row.
    void Clear();
    // The rows for the desktop file, and one row read back from it.
    QList<WatchedExpression> GetWatches() const;
    void AddWatch(const WatchedExpression& watch);

    // The value of a row: one text, or the fields of a split value.
    void SetValue(int row, const QString& value);
    void SetFields(int row, const QStringList& fields);
    void ClearValue(int row);
    // Copies the item data and value columns of one row into another.
    void CopyValue(int from, int to);

    // Adapts the columns to the widest row; returns the column count.
    int UpdateColumns();

private:
    void AppendInputRow();

    CLinesListModel& model_;
};
