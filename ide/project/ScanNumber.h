#pragma once
// Reading numbers out of texts the way the file formats write them: blanks,
// an optional sign and decimal digits, the rest of the text left unread.
#include <QString>

#include <cstdint>

// Reads a number at `pos` (after any white space) and moves `pos` past it.
// False, with `pos` unchanged, when no digits stand there or the number does
// not fit in 64 bits.
bool ScanLong(const QString& text, int& pos, int64_t& value);

// A number at the start of `text` that fits in 32 bits.
bool ScanInt(const QString& text, int& value);

// Moves `pos` past white space.
void SkipSpace(const QString& text, int& pos);
