/*
 * Stores and loads the run-time tools' option blocks, one Serialize method doing both. The fields
 * carry no tags, so the two branches must name them in the same order.
 */
#include "runtime/RuntimeOptions.h"

#include "platform/Archive.h"

namespace {

// The smallest entry: three 8-bit empty strings and three integers.
constexpr qint64 kMinConnectionBytes = 3 * 1 + 3 * 4;

}  // namespace

void MonitorConnectionOptions::Serialize(Archive& archive) {
    if (archive.IsStoring()) {
        archive << tracerDirectory << monitorDirectory << localConnection << traceWorkingDirectory << currentConnection
                << static_cast<int32_t>(connections.size());
        for (const ConnectParameters& entry : connections)
            archive << entry.name << entry.address << entry.port << entry.asServer << entry.playSound
                    << entry.soundFile;
        return;
    }
    archive >> tracerDirectory >> monitorDirectory;
    localConnection = archive.ReadInt32In(0, 1, "Local connection flag");
    archive >> traceWorkingDirectory;
    // Taken unchecked, because its range depends on the entry count that follows; the end of the
    // load corrects it. With 3 entries, 0 to 2 are kept and 3 becomes -1.
    currentConnection = archive.ReadInt32();
    const int32_t count = archive.ReadRecordCount(kMinConnectionBytes, "Connection");
    // Loading replaces the entries already held instead of adding to them.
    connections.clear();
    for (int32_t i = 0; i < count; ++i) {
        ConnectParameters entry;
        archive >> entry.name >> entry.address;
        entry.port = archive.ReadInt32In(0, 65535, "Port");
        entry.asServer = archive.ReadInt32In(0, 1, "As-server flag");
        entry.playSound = archive.ReadInt32In(0, 1, "Play-sound flag");
        archive >> entry.soundFile;
        connections.append(entry);
    }
    // An index that names no entry selects none.
    if (currentConnection < -1 || currentConnection >= count)
        currentConnection = -1;
}

void AnalyzerOptions::Serialize(Archive& archive) {
    if (archive.IsStoring()) {
        archive << jumpInfoAnswer;
        return;
    }
    // Checked on loading only; storing writes the value as it is.
    jumpInfoAnswer = archive.ReadInt32In(0, 2, "Jump information answer");
}
