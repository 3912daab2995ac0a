#pragma once
// Writing a whole output file (a generated program, an error log). A regular
// file, or one that does not exist yet, is written safely: into a temporary
// file in the same folder, then renamed into place, so a failed write never
// leaves a half file. Anything else that the name stands for (a symbolic
// link, a device such as /dev/null or /dev/stderr, a pipe) is written through
// as it is: a link keeps pointing where it did, a device is never replaced
// by a regular file.
#include <functional>
#include <string>

// False when any step (create, write, flush, close, rename) failed; the
// target is then left as it was (a file written through may hold part of
// the text), and `failure`, when given, says why in the system's words ("No
// space left on device", "Permission denied"). Temporaries that a killed
// run of the compiler left in the folder are removed first.
bool WriteOutputFile(const std::string& path, const std::string& content, std::string* failure = nullptr);
// The same for a text given in pieces, so that a large one never needs to be
// held whole: `nextPiece` sets each piece in turn, then null, and answers
// false when it cannot make the next one (the write then fails).
bool WriteOutputFile(const std::string& path, const std::function<bool(const std::string*& piece)>& nextPiece,
                     std::string* failure = nullptr);

// From now on SIGTERM, SIGINT and SIGHUP remove the temporary file being
// written before they end the process as they would have. A signal that the
// process ignores stays ignored.
void RemoveTemporaryOnTermination();
