#pragma once
// Readable texts and project entries in test failure messages.
#include <QString>

#include <ostream>

#include "project/Project.h"

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

inline void PrintTo(const ProjectEntry& entry, std::ostream* os) {
    *os << "{" << entry.path.toStdString() << ", kind " << entry.kind << ", rebuild " << entry.rebuild << ", parent "
        << entry.parent << "}";
}
