#pragma once
// What the "Remote Connection" dialog shows and decides, without widgets:
// the names of the connection list, the record being edited, which fields
// are available, and the check that turns the record into the current
// entry of the list. The dialog is a thin view over it.
#include <QString>
#include <QStringList>

#include "runtime/RuntimeOptions.h"

class CMonitorConnection;

class ConnectionDialogModel {
public:
    // The port a new record starts with, and the ports the "As server" box
    // switches between.
    static constexpr int kDefaultPort = 1500;
    static constexpr int kServerPort = 80;

    // Starts with an empty record (port 1500); a current entry of the list
    // is selected and loaded.
    explicit ConnectionDialogModel(CMonitorConnection& connection);

    QStringList GetNames() const;
    int GetSelection() const { return selection_; }
    const QString& GetName() const { return name_; }
    const QString& GetAddress() const { return address_; }
    const QString& GetPortText() const { return portText_; }
    bool IsAsServer() const { return asServer_; }
    bool IsPlaySound() const { return playSound_; }
    const QString& GetSoundFile() const { return soundFile_; }

    // A name chosen in the list loads that entry.
    void SelectEntry(int index);
    // A typed name: the selection is dropped unless it names the selected entry.
    void SetName(const QString& name);
    void SetAddress(const QString& address) { address_ = address; }
    void SetPortText(const QString& text) { portText_ = text; }
    // Checking the box sets the port to 80, clearing it to 1500.
    void SetAsServer(bool asServer);
    void SetPlaySound(bool playSound) { playSound_ = playSound; }
    void SetSoundFile(const QString& path) { soundFile_ = path; }

    // The address (and its label) only when not listening as server; the
    // sound file and its Browse button only with the sound on.
    bool IsAddressAvailable() const { return !asServer_; }
    bool IsSoundFileAvailable() const { return playSound_; }

    // Connect: false when a field is missing or the port is not a number
    // from 0 to 65535; otherwise the entry is replaced or added and made
    // current.
    bool Accept();

private:
    void Load(const ConnectParameters& entry);

    CMonitorConnection& connection_;
    int selection_ = -1;
    QString name_;
    QString address_;
    QString portText_;
    bool asServer_ = false;
    bool playSound_ = false;
    QString soundFile_;
};
