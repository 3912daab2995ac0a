#pragma once
// The fixed table of diagnostic texts, looked up by id.

// The format of message `id`, or null when the table has no such id.
const char* FindMessageFormat(int id);

// Well-known ids that more than one subsystem raises.
enum MessageId {
    kMsgUnexpectedEndOfFile = 1,
    kMsgInterdependence = 29,
    kMsgDivideByZero = 37,
};
