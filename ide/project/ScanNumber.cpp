/*
 * Scans decimal numbers by hand so that overflow is detected before it happens and the caller's
 * position and value change only on success.
 */
#include "project/ScanNumber.h"

#include <limits>

void SkipSpace(const QString& text, int& pos) {
    while (pos < text.size() && text[pos].isSpace())
        ++pos;
}

bool ScanLong(const QString& text, int& pos, int64_t& value) {
    int at = pos;
    SkipSpace(text, at);
    bool negative = false;
    if (at < text.size() && (text[at] == QLatin1Char('-') || text[at] == QLatin1Char('+')))
        negative = text[at++] == QLatin1Char('-');
    const int digitsStart = at;
    uint64_t magnitude = 0;
    // The negative range reaches one further than the positive one.
    const uint64_t limit =
        negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1 : uint64_t(std::numeric_limits<int64_t>::max());
    while (at < text.size() && text[at] >= QLatin1Char('0') && text[at] <= QLatin1Char('9')) {
        const uint64_t digit = uint64_t(text[at].unicode() - '0');
        // Tests whether magnitude * 10 + digit would pass the limit without computing it. After
        // 922337203685477580 a positive number still takes a 7 but refuses an 8.
        if (magnitude > (limit - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
        ++at;
    }
    if (at == digitsStart)
        return false;
    // Negating in unsigned arithmetic also works for the smallest value, whose positive
    // counterpart does not fit int64_t.
    value = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
    pos = at;
    return true;
}

bool ScanInt(const QString& text, int& value) {
    int pos = 0;
    int64_t wide = 0;
    if (!ScanLong(text, pos, wide) || wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        return false;
    value = int(wide);
    return true;
}
