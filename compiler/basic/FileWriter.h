#pragma once
// Writing a whole text file safely: into a temporary file in the same folder,
// then renamed into place, so a failed write never leaves a half file.
#include <string>

// False when any step (create, write, flush, close, rename) failed; the
// target is then left as it was. Temporaries that a killed run of the
// compiler left in the folder are removed first.
bool WriteFileAtomically(const std::string& path, const std::string& content);
