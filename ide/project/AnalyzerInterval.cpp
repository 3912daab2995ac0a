/*
 * Compares analyzer intervals for equality and for overlap, taking file names without regard to
 * case.
 */
#include "project/AnalyzerInterval.h"

bool CAnalyzerInterval::operator==(const CAnalyzerInterval& other) const {
    return (disabled != 0) == (other.disabled != 0) && firstLine == other.firstLine && lastLine == other.lastLine &&
           file.compare(other.file, Qt::CaseInsensitive) == 0;
}

bool CAnalyzerInterval::Overlaps(const CAnalyzerInterval& a, const CAnalyzerInterval& b) {
    if (a.file.compare(b.file, Qt::CaseInsensitive) != 0)
        return false;
    return (b.firstLine <= a.firstLine && a.firstLine <= b.lastLine && b.lastLine <= a.lastLine) ||
           (a.firstLine <= b.firstLine && b.firstLine <= a.lastLine && a.lastLine <= b.lastLine);
}
