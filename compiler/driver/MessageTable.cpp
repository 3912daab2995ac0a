/*
 * Maps the number of a compiler message to its printf-style text. The rows form a constant table
 * private to this file, and the one lookup function walks it from the top and hands out a pointer
 * to the text with its placeholders still unfilled. Filling them is left to the caller, whose
 * arguments must agree with the row in number, order and type.
 */
#include "driver/MessageTable.h"

namespace {

// One message. The id alone ties a row to its callers, since the lookup compares ids and never
// uses the position in the table. Rows may therefore be reordered freely, but changing an id makes
// existing requests for that number find another text or none. The ids here run from 1 to 91
// without gaps or repeats, so 92 is the next free one.
struct MessageRow {
    int id;
    // A string literal, so it lives as long as the process and is never freed. Placeholders are %s
    // for text and %d for an int: row 73 takes one text and then two numbers, row 90 a single
    // number, row 1 nothing. Adding, dropping or swapping a placeholder changes what each caller
    // of that id has to pass, whereas rewording the text around it does not.
    const char* format;
};

// Texts as the environment and users know them, typos included.
const MessageRow kMessageTable[] = {
    {1, "Unexpected end of the file"},
    {2, "Unexpected token"},
    {3, "Unexpected token, expected: %s"},
    {4, "Identifier expected"},
    {5, "Illegal use of reserved word '%s'"},
    {6, "Integer expected"},
    {7, "Double expected"},
    {8, "Value expected"},
    {9, "Can't convert value into internal representation"},
    {10, "No corresponded closed parenthesis found"},
    {11, "Wrong index condition"},
    {12, "Can't open include file: '%s'"},
    {13, "Twice included file: '%s'"},
    {14, "Part definition is not allowed here"},
    {15, "Variable declaration is not allowed here"},
    {16, "INPUT/OUTPUT declaration is not allowed here"},
    {17, "Attribute isn't allowed for %s declaration"},
    {18, "Operator is not allowed here"},
    {19, "Sequential scope is not allowed here"},
    {20, "Parallel scope is not allowed here"},
    {21, "DISTRIBUTION(ED) is not allowed here"},
    {22, "END scope has no corresponded BEGIN scope"},
    {23, "RESULT is not allowed here"},
    {24, "This constuction is allowed in iteration only"},
    {25, "VELIX construction not recognized"},
    {26, "Boundary of index '%s' is not integer constant"},
    {27, "Lower boundary of range for index '%s' larger than upper boundary"},
    {28, "Undefined %s '%s'"},
    {29, "Interdependence founded while determine '%s'"},
    {30, "%s '%s' is not domain"},
    {31, "%s '%s' is not variable"},
    {32, "%s '%s' is not index"},
    {33, "%s '%s' is not function"},
    {34, "%s '%s' can't be used in expression"},
    {35, "%s '%s' can't has the indexes"},
    {36, "Variable '%s' at declaration of range"},
    {37, "Divide by zero"},
    {38, "Repeated declaration of identifier '%s'"},
    {39, "Repeated index '%s'"},
    {40, "Parameter of part '%s' declared twice"},
    {41, "Function call is not allowed here"},
    {42, "Domain '%s' has no index '%s'"},
    {43, "Variable '%s' can't be calculated on '%s' domain"},
    {44, "Variable '%s' isn't defined on '%s' domain"},
    {45, "Index '%s' of variable '%s' is unconstrainted here"},
    {46, "Only variables may be passed as RESULT actual parameter"},
    {47, "Only variables may be passed as actual parameter on domain"},
    {48, "Reduction function must has 1 actual parameter"},
    {49, "'%s' function must has 1 actual parameter"},
    {50, "Value must be an integer constant"},
    {51, "Illegal operation for domain's modificator"},
    {52, "Illegal item for domain's modificator"},
    {53, "Only 1-dimensional domain may present here"},
    {54, "Illegal condition for domain"},
    {55, "Conditional domain must has an opposite couple"},
    {56, "Variable '%s' is being re-assigned"},
    {57, "Index condition isn't allowed here"},
    {58, "Index condition for index %s defined twice. First here"},
    {59, "and then here"},
    {60, "Index %s doesn't exists in variable domain"},
    {61, "Illegal type for Index condition"},
    {62, "Index %s is undefined at this position"},
    {63, "Wrong distribution index '%s'"},
    {64, "Repeated declaration of distribution indexes"},
    {65, "Values of variable '%s' are not defined, but used here"},
    {66, "Variable '%s' isn't an iterated variable"},
    {67, "Formal RESULT parameter '%s' was not completely calculated"},
    {68, "Exit condition 'EXIT WHEN' is missed for this iteration"},
    {69, "Part %s called with different number of arguments"},
    {70, "Part call %s: argument %d, different domain ranges"},
    {71, "Part call %s: argument %d, different types"},
    {72, "Part call %s: argument %d, different domain shape"},
    {73, "Part call %s: argument %d, different range %d of domain"},
    {74, "Part %s called with different number of IN-arguments"},
    {75, "Part call %s: argument %d, different boundary of range %d of domain"},
    {76, "Part call %s: argument %d, different indexes of range %d of domain"},
    {77, "Unexpected end of part, %s expected"},
    {78,
     "Strong connected component not supported in this version of compiler (variable '%s' at left and at right part of "
     "operator)"},
    {79, "Repeated format description"},
    {80, "Attribute ORDER not allowed at scalar"},
    {81, "Index '%s' missed at attribute ORDER"},
    {82, "Domain range is too large to be represented as CUDA region"},
    {83, "Misplaced #else"},
    {84, "Misplaced #endif"},
    {85, "Illegal item in compilation condition"},
    {86, "Redefinition type (DISTRIBUTION or DISTRIBUTED) of part '%s'"},
    {87, "This constuction is not supported for current output language"},
    {88, "Replacing distributed index '%s' with not distributed '%s' is not allowed"},
    {89, "Replacing distributed index '%s' with '%s' is not allowed, because they are distributed differently"},
    {90, "Expression is nested too deeply: more than %d operations inside each other"},
    {91, "Index '%s' runs up to the largest INTEGER, where no loop can end"},
};

}  // namespace

// Returns the unfilled format for the id, or null when no row has it, as for 0 or 92. A caller
// that cannot be sure of its id has to test for null before formatting.
const char* FindMessageFormat(int id) {
    // A linear search is enough for a table this short. The first match wins, so a second row with
    // the same id would never be reached.
    for (const MessageRow& row : kMessageTable)
        if (row.id == id)
            return row.format;
    return nullptr;
}
