#pragma once
// The tests' std::string texts and paths (TempDir, ReadFile), and numbers, as
// Qt takes them.

#include <QString>
#include <string>

inline QString Q(const std::string& text) { return QString::fromStdString(text); }
inline QString Number(int value) { return QString::number(value); }
