#pragma once
// The whole content of a file as tests compare it: sources, generated
// programs, expected texts and logs.
#include <string>

// The file's bytes as they are (no line-end translation). A file that cannot
// be read fails the running test with its path, and gives an empty text.
std::string ReadFile(const std::string& path);
