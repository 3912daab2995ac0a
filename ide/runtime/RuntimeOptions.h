#pragma once
// The options of the run-time tools that the settings file keeps: the
// monitor connection's block (folders, the local-connection flag, the trace
// folder and the list of connection entries) and the analyzer's answer about
// missing jump information. Loading checks every value against its range and
// throws ArchiveError on a damaged block.
#include <QList>
#include <QString>

#include <cstdint>

class Archive;

// One entry of the connection list.
struct ConnectParameters {
    QString name;
    QString address;
    int32_t port = 0;
    int32_t asServer = 0;
    int32_t playSound = 0;
    QString soundFile;
};

struct MonitorConnectionOptions {
    QString tracerDirectory;
    QString monitorDirectory;
    int32_t localConnection = 0;
    QString traceWorkingDirectory;
    int32_t currentConnection = -1;  // index into connections, -1 none
    QList<ConnectParameters> connections;

    // Both folders start at the program folder.
    explicit MonitorConnectionOptions(const QString& programFolder = QString())
        : tracerDirectory(programFolder), monitorDirectory(programFolder) {}
    void Serialize(Archive& archive);
};

struct AnalyzerOptions {
    // Jump information for the sources is missing: 0 ask, 1 never build, 2 always build.
    int32_t jumpInfoAnswer = 0;

    void Serialize(Archive& archive);
};
