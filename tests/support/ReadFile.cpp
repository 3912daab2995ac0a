/*
 * Copies the whole stream buffer in binary mode; a failed open is recorded without throwing, so
 * the caller goes on.
 */
#include "ReadFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return "";
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
