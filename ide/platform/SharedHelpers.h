#pragma once
// Free functions the environment shares: path pieces, quoting, the long and
// short forms of a path, deletion with a report, fields and tokens of reply
// lines, the byte checksum of a source file, and lines of a multi-line text.
// Paths split at '\' and '/' alike, since project files keep either.
#include <QString>
#include <cstdint>

// The part after the last '\' or '/'; the whole path when it has neither.
QString GetFileName(const QString& path);
// The part before the last '\' or '/'; empty when the path has neither.
QString GetFileDirectory(const QString& path);
// The path in double quotes when it is not empty and holds a blank.
QString QuotePathIfBlank(const QString& path);

// The canonical absolute path of an existing file or folder (found without
// regard to case when it does not exist as written) in `fullPath`; returns its
// length, or 0 when there is no such file.
int GetLongPath(const QString& path, QString& fullPath);
// The absolute path of a folder; when it is missing, asks whether to create
// it (one level). Empty when the user declines or it cannot be created.
QString GetShortPathCreatingFolder(const QString& folder);
// True when the file was deleted or did not exist; otherwise reports a line
// in the output window and returns false. A missing folder is a failure.
bool DeleteFileOrPrompt(const QString& path);

// The text between the n-th pair of double quotes (n from 1); empty when there
// are fewer pairs.
QString GetQuotedField(const QString& text, int n);
// The next token from `position` on, between runs of `separator`; the position
// moves past the token and the separators after it.
void NextToken(QString& token, const QString& text, int& position, QChar separator);

// The byte sum that the run-time monitor compares: a tab counts 32, a line
// feed 13, a carriage return nothing, any other byte its value; 32 bits,
// wrapping. Asks Retry/Cancel while the file cannot be opened; false on
// Cancel with `sum` unchanged.
bool GetFileCheckSum(const QString& path, uint32_t& sum);
// The checksum of bytes already in memory (the same rule), added to `sum`.
uint32_t AddToCheckSum(uint32_t sum, const char* bytes, qint64 count);

// The n-th "\n"-separated part of `text` (n from 0) in `line`; false with an
// empty line when the text has fewer parts. A "\r" stays in the line.
bool GetStringLine(const QString& text, QString& line, int n);
