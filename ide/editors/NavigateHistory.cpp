/*
 * Keeps the visited places as two stacks with the current place between them. A new place puts the
 * current one on the back list and empties the forward list; a move takes the nearest place off
 * one list, puts the current one on the other and shows the place through the installed hook. The
 * flag navigating_ links the two paths: a move raises it, and the next PushPoint lowers it and
 * records nothing.
 */
#include "editors/NavigateHistory.h"

#include "platform/Messages.h"
#include "platform/Resources.h"

namespace {

constexpr int kCallStackTitleId = 1048;

// Trimming waits until the back list is this much over its maximum, so that
// it happens once in a while rather than on every place.
constexpr double kTrimSlack = 1.2;

// AddPoint compares places of these kinds by kind alone; for the others the text counts too.
bool IsReportKind(int kind) { return kind == 4 || kind == 5; }

}  // namespace

CNavigateHistory& GetNavigateHistory() {
    static CNavigateHistory history;
    return history;
}

QString CNavigateHistory::PlaceText(const CNavigate& place) {
    switch (place.kind) {
    case 1:
    case 2:
    case 3: return QStringLiteral("%1:%2").arg(place.text).arg(place.line + 1);
    case 4: return QStringLiteral("Errors report");
    case 5: return QStringLiteral("Full Errors Table");
    case 6: return QStringLiteral("%1(%2)").arg(LoadResString(kCallStackTitleId), place.text);
    default: return QString();
    }
}

QString CNavigateHistory::GetBackText(int index) const {
    if (index < 0 || index >= GetBackCount())
        return QString();
    return PlaceText(back_[index]);
}

QString CNavigateHistory::GetForwardText(int index) const {
    if (index < 0 || index >= GetForwardCount())
        return QString();
    return PlaceText(forward_[index]);
}

void CNavigateHistory::AddPoint(int kind, const QString& text, int line, int column) {
    // A new line in the same view is no new place.
    if (!current_ || current_->kind != kind || (!IsReportKind(kind) && current_->text != text))
        PushPoint(kind, text, line, column);
}

void CNavigateHistory::PushPoint(int kind, const QString& text, int line, int column) {
    if (navigating_) {
        // The arrival of a back or forward move.
        navigating_ = false;
        return;
    }
    const CNavigate place{kind, text, line, column};
    if (current_ && *current_ == place)
        return;
    if (current_) {
        forward_.clear();
        const int count = GetBackCount();
        // With a maximum of 100 nothing is dropped up to 120 places; at 121 the oldest 21 go, and
        // the push below makes it 101.
        if (count > maximum_ * kTrimSlack)
            back_.erase(back_.begin(), back_.begin() + (count - maximum_));
        back_.push_back(*current_);
    } else {
        current_ = std::make_unique<CNavigate>();
    }
    *current_ = place;
    PostToMainFrame(WM_UPDATE_NAVIGATE_BAR);
}

void CNavigateHistory::Move(std::vector<CNavigate>& from, std::vector<CNavigate>& to) {
    if (from.empty())
        return;
    // Raised before the hook runs, so that a PushPoint made from within the hook already counts as
    // the arrival.
    navigating_ = true;
    const CNavigate place = from.back();
    from.pop_back();
    if (current_)
        to.push_back(*current_);
    else
        current_ = std::make_unique<CNavigate>();
    *current_ = place;
    if (showPlace_)
        showPlace_(place);
    PostToMainFrame(WM_UPDATE_NAVIGATE_BAR);
}

void CNavigateHistory::GoBack() { Move(back_, forward_); }

void CNavigateHistory::GoForward() { Move(forward_, back_); }

void CNavigateHistory::Clear() {
    back_.clear();
    forward_.clear();
    current_.reset();
    PostToMainFrame(WM_UPDATE_NAVIGATE_BAR);
}
