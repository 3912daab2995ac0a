/*
 * Renders an integer constant's value as decimal text, such as -12.
 */
#include "model/VelixConst.h"

#include <string>

const char* CIntegerConst::GetText() const {
    static std::string text;
    text = std::to_string(value_);
    return text.c_str();
}
