#pragma once
// The fixed table of diagnostic texts: the typed ids and the texts both come
// from the catalogue in Messages.def.

enum MessageId : int {
#define VELIX_MESSAGE(name, id, text) kMsg##name = id,
#include "basic/Messages.def"
#undef VELIX_MESSAGE
};

// The format of message `id`, or null when the table has no such id.
const char* FindMessageFormat(int id);
