#pragma once
// The environment's string resources, by the numbers the environment uses.
#include <QString>

// The string with this number; empty when there is none.
QString LoadResString(int id);
// n < 0: the whole string; otherwise its n-th "\n"-separated line (from 0),
// empty when the string has fewer lines.
QString LoadStringLine(int id, int n);
