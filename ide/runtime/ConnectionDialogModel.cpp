/*
 * Holds the fields of one connection record while it is edited and writes them back to the
 * connection's list on Accept. Choosing an entry loads its fields, and typing a different name
 * detaches the record from that entry but keeps the other fields. Whether a selection remains
 * decides which entry Accept replaces.
 */
#include "runtime/ConnectionDialogModel.h"

#include "runtime/MonitorConnection.h"

ConnectionDialogModel::ConnectionDialogModel(CMonitorConnection& connection)
    : connection_(connection), portText_(QString::number(kDefaultPort)) {
    const MonitorConnectionOptions& options = connection_.Options();
    if (options.currentConnection >= 0 && options.currentConnection < options.connections.size())
        SelectEntry(options.currentConnection);
}

QStringList ConnectionDialogModel::GetNames() const {
    QStringList names;
    for (const ConnectParameters& entry : connection_.Options().connections)
        names.append(entry.name);
    return names;
}

void ConnectionDialogModel::Load(const ConnectParameters& entry) {
    name_ = entry.name;
    address_ = entry.address;
    // The stored port is set directly, not through SetAsServer, which would overwrite it with a
    // default.
    portText_ = QString::number(entry.port);
    asServer_ = entry.asServer != 0;
    playSound_ = entry.playSound != 0;
    soundFile_ = entry.soundFile;
}

void ConnectionDialogModel::SelectEntry(int index) {
    const QList<ConnectParameters>& connections = connection_.Options().connections;
    if (index < 0 || index >= connections.size())
        return;
    selection_ = index;
    Load(connections[index]);
}

void ConnectionDialogModel::SetName(const QString& name) {
    name_ = name;
    const QList<ConnectParameters>& connections = connection_.Options().connections;
    // The size test comes first, so a selection beyond the end of the list is dropped without
    // indexing it.
    if (selection_ >= 0 && (selection_ >= connections.size() || connections[selection_].name != name))
        selection_ = -1;
}

void ConnectionDialogModel::SetAsServer(bool asServer) {
    asServer_ = asServer;
    portText_ = QString::number(asServer ? kServerPort : kDefaultPort);
}

bool ConnectionDialogModel::Accept() {
    bool isNumber = false;
    const int port = portText_.trimmed().toInt(&isNumber);
    // The address is required only for a client, and port 0 is accepted.
    if (!isNumber || port < 0 || port > 65535 || name_.isEmpty() || (!asServer_ && address_.isEmpty()))
        return false;
    ConnectParameters entry;
    entry.name = name_;
    entry.address = address_;
    entry.port = port;
    entry.asServer = asServer_ ? 1 : 0;
    entry.playSound = playSound_ ? 1 : 0;
    entry.soundFile = soundFile_;
    const QList<ConnectParameters>& connections = connection_.Options().connections;
    int index = selection_;
    // A selected entry is replaced directly. Without a selection, the first entry with the same
    // name is replaced, so a retyped name does not add a duplicate.
    for (int i = 0; index < 0 && i < connections.size(); ++i) {
        if (connections[i].name == name_)
            index = i;
    }
    if (index >= 0)
        connection_.SetEntry(index, entry);
    else
        connection_.AddEntry(entry);
    return true;
}
