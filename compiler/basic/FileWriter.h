#pragma once
// Writing a whole text file safely: into a temporary file in the same folder,
// then renamed into place, so a failed write never leaves a half file.
#include <functional>
#include <string>

// False when any step (create, write, flush, close, rename) failed; the
// target is then left as it was, and `failure`, when given, says why in the
// system's words ("No space left on device", "Permission denied").
// Temporaries that a killed run of the compiler left in the folder are
// removed first.
bool WriteFileAtomically(const std::string& path, const std::string& content, std::string* failure = nullptr);
// The same for a text given in pieces, so that a large one never needs to be
// held whole: `nextPiece` sets each piece in turn, then null, and answers
// false when it cannot make the next one (the write then fails).
bool WriteFileAtomically(const std::string& path, const std::function<bool(const std::string*& piece)>& nextPiece,
                         std::string* failure = nullptr);

// From now on SIGTERM, SIGINT and SIGHUP remove the temporary file being
// written before they end the process as they would have. A signal that the
// process ignores stays ignored.
void RemoveTemporaryOnTermination();
