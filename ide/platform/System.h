#pragma once
// What the environment asks of the desktop: the open channel and the
// registration of project files.
//
// The open channel: a running environment listens on a local socket that
// only its own user can reach, and a second start hands it the files named
// on its command line instead of opening a window of its own. The channel
// carries absolute paths, one a line in UTF-8; the receiver takes only paths
// of existing regular files, so nothing but opening a file can come of it.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QLocalServer;
class QLocalSocket;

// The socket's name for one user and one mode: in $XDG_RUNTIME_DIR (a folder
// of the user's own) when it is set, else in the temporary folder with the
// user id in the name.
QString OpenChannelName(const QString& mode);

class OpenFileChannel : public QObject {
    Q_OBJECT

public:
    using OpenHandler = std::function<void(const QStringList& paths)>;

    explicit OpenFileChannel(QObject* parent = nullptr);
    ~OpenFileChannel() override;

    // Starts listening; a socket left behind by an ended environment is
    // replaced, a live one is not. False when another environment listens.
    bool Listen(const QString& name, OpenHandler onOpen);

    // Hands the paths (made absolute here) to the environment listening on
    // `name` and waits for its answer; false when none answers in time.
    static bool SendPaths(const QString& name, const QStringList& paths, int timeoutMs = 3000);

    // The paths of a received request that may be opened: absolute paths
    // of existing regular files, each once.
    static QStringList AcceptablePaths(const QByteArray& request);

private:
    void OnConnection();
    void OnReadable(QLocalSocket* socket);

    QLocalServer* server_ = nullptr;
    OpenHandler onOpen_;
};

// Registers the project file type with the desktop for this user: the MIME
// type of "*.prn" files and a desktop entry that opens them with
// `executable`, in $XDG_DATA_HOME (or ~/.local/share), rewritten only when
// they change. The user's choice of default applications (mimeapps.list)
// is never touched. Stops at the first file that cannot be written and
// returns false.
bool RegisterProjectFileType(const QString& executable);
// The Exec value of a desktop entry that runs `program` with a file: the
// program quoted by the desktop-entry rules, then %f.
QString DesktopExecLine(const QString& program);
