#pragma once
// A source interval of the performance analyzer.
#include <QList>
#include <QString>

struct CAnalyzerInterval {
    QString file;  // as the project stores its path
    int firstLine = 0;
    int lastLine = 0;
    int disabled = 1;  // 0 in use ("ON"), any other value not in use ("OFF")

    // Equal state (every nonzero disabled value counts as one), equal lines,
    // and file names equal without regard to case.
    bool operator==(const CAnalyzerInterval& other) const;
    bool operator!=(const CAnalyzerInterval& other) const { return !(*this == other); }

    // Two intervals of one file overlap when one starts inside the other and
    // ends at or after its end; one lying strictly inside the other does not.
    static bool Overlaps(const CAnalyzerInterval& a, const CAnalyzerInterval& b);
};

using AnalyzerIntervalList = QList<CAnalyzerInterval>;
