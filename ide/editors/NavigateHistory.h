#pragma once
// The places the user visited in the analyzer's views, walked back and
// forward from the Navigate toolbar as a browser's back and forward buttons
// do. A move shows the place again through the hook the analyzer installs;
// the place it arrives at is not recorded a second time.
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "res/CommandTable.h"

class CNavigateHistory {
public:
    struct CNavigate {
        int kind = 0;  // analyzer view kind: 1-3 source-like, 4 errors report, 5 full errors table, 6 text view
        QString text;  // the file or view name
        int line = 0;
        int column = -1;

        bool operator==(const CNavigate& other) const {
            return kind == other.kind && text == other.text && line == other.line && column == other.column;
        }
    };
    // Shows a place again: the analyzer's go-to-location for kinds 1, 2, 3
    // and 6, its report restoring for 4 and 5.
    using ShowPlace = std::function<void(const CNavigate& place)>;

    // The back list keeps this many places when it is trimmed.
    static constexpr int kDefaultMaximum = 100;

    void SetShowPlace(ShowPlace show) { showPlace_ = std::move(show); }

    // Records a place only when it lies in another view than the current one.
    void AddPoint(int kind, const QString& text, int line, int column);
    // Records a place.
    void PushPoint(int kind, const QString& text, int line, int column);
    void GoBack();
    void GoForward();
    // Empties both lists and the current place (a move in progress stays).
    void Clear();

    int GetBackCount() const { return static_cast<int>(back_.size()); }
    int GetForwardCount() const { return static_cast<int>(forward_.size()); }
    // The button text of a place, index 0 the oldest; empty outside the list.
    QString GetBackText(int index) const;
    QString GetForwardText(int index) const;
    const CNavigate* GetCurrent() const { return current_.get(); }
    bool IsNavigating() const { return navigating_; }

    // The text a place shows on a button.
    static QString PlaceText(const CNavigate& place);

private:
    void Move(std::vector<CNavigate>& from, std::vector<CNavigate>& to);

    std::vector<CNavigate> forward_;  // the nearest last
    std::vector<CNavigate> back_;     // the nearest last
    bool navigating_ = false;
    std::unique_ptr<CNavigate> current_;
    int maximum_ = kDefaultMaximum;
    ShowPlace showPlace_;
};

CNavigateHistory& GetNavigateHistory();
