#include "basic/MessageTable.h"

namespace {

struct MessageRow {
    int id;
    const char* format;
};

constexpr MessageRow kMessageTable[] = {
#define VELIX_MESSAGE(name, id, text) {id, text},
#include "basic/Messages.def"
#undef VELIX_MESSAGE
};

// Every id from 1 on stands once, in order, so that no two names share an id.
constexpr bool IdsRunFromOneWithoutGaps() {
    int expected = 1;
    for (const MessageRow& row : kMessageTable)
        if (row.id != expected++)
            return false;
    return true;
}
static_assert(IdsRunFromOneWithoutGaps(), "Messages.def must list the ids 1, 2, 3, ... once each");

}  // namespace

const char* FindMessageFormat(int id) {
    for (const MessageRow& row : kMessageTable)
        if (row.id == id)
            return row.format;
    return nullptr;
}
