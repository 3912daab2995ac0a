/*
 * Lets a running program take file paths from a second start over a local socket, and registers a
 * file type with the desktop. The sender writes the paths, each ended by a line feed, then a zero
 * byte, and waits for a fixed answer. The receiver gathers the pieces of each connection until
 * that byte comes, filters the paths, answers, and calls the handler given to Listen. Receiving is
 * driven by signals and needs an event loop, while sending blocks with timeouts. Registration
 * writes two small files in the user's data folder, leaving those with the right content alone.
 */
#include "platform/System.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>

#include <sys/socket.h>
#include <unistd.h>

#include "platform/Files.h"

namespace {

// A request larger than this is no list of paths.
constexpr qint64 kMaxRequestBytes = 256 * 1024;
const QByteArray kAnswer = QByteArrayLiteral("OK\n");
// A path cannot contain a zero byte, so the end mark cannot be mistaken for part of one.
const char kEnd = '\0';  // ends a request

// True when the peer of a local socket runs as this user.
bool PeerIsThisUser(const QLocalSocket& socket) {
    // The kernel supplies these credentials, so the peer has no say in the user id reported. A
    // failed query counts as a foreign user.
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == ::getuid();
}

}  // namespace

// Listener and sender meet only when both get the same name, so they need the same mode (in any
// case) and the same environment variable. For mode "A" and user 1000 the temporary folder's name
// is "velix-a-1000".
QString OpenChannelName(const QString& mode) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString name = QStringLiteral("velix-%1").arg(mode.toLower());
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(name);
    return QDir(QDir::tempPath()).filePath(QStringLiteral("%1-%2").arg(name).arg(::getuid()));
}

OpenFileChannel::OpenFileChannel(QObject* parent) : QObject(parent) {}

OpenFileChannel::~OpenFileChannel() {
    if (server_)
        server_->close();
}

bool OpenFileChannel::Listen(const QString& name, OpenHandler onOpen) {
    onOpen_ = std::move(onOpen);
    // The old server goes before the probe below; otherwise listening again on the same name would
    // find this object's own socket and fail. After a false result this object listens nowhere.
    delete server_;
    server_ = new QLocalServer(this);
    // The socket file gets the owner's rights only.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &OpenFileChannel::OnConnection);
    // Listening would replace the socket of a live environment as well as
    // one left by an ended one: only the second may go.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(500))
        return false;
    // A socket file left behind would make listen fail because the address is in use.
    QLocalServer::removeServer(name);
    return server_->listen(name);
}

void OpenFileChannel::OnConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // Connected before the user check, so that a refused socket is freed too when abort
        // disconnects it.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsThisUser(*socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadable(socket); });
        // Bytes that came before readyRead was connected would raise no further signal, so they
        // are read here at once.
        OnReadable(socket);
    }
}

void OpenFileChannel::OnReadable(QLocalSocket* socket) {
    // A request may arrive in pieces; it ends with its end byte.
    QByteArray request = socket->property("velixRequest").toByteArray() + socket->readAll();
    // The limit covers everything gathered so far, so a peer that never sends the end byte cannot
    // make the store grow without bound.
    if (request.size() > kMaxRequestBytes) {
        socket->abort();
        return;
    }
    const qsizetype end = request.indexOf(kEnd);
    if (end < 0) {
        socket->setProperty("velixRequest", request);
        return;
    }
    // Emptied so that a later readyRead does not deliver the same paths again.
    socket->setProperty("velixRequest", QByteArray());
    const QStringList paths = AcceptablePaths(request.left(end));
    // The answer says that the request arrived, not that any path was accepted: it is sent for an
    // empty list too. It goes out before the handler runs, so a slow handler does not use up the
    // sender's timeout.
    socket->write(kAnswer);
    socket->flush();
    socket->disconnectFromServer();
    if (onOpen_ && !paths.isEmpty())
        onOpen_(paths);
}

// A relative path is refused because it would be resolved against the receiver's folder, not the
// sender's. The empty piece after the last line feed is skipped. Paths are compared in cleaned
// form, so "/a/./b" and "/a/b" count once.
QStringList OpenFileChannel::AcceptablePaths(const QByteArray& request) {
    QStringList paths;
    for (const QByteArray& line : request.split('\n')) {
        const QString path = QString::fromUtf8(line);
        if (path.isEmpty() || !QDir::isAbsolutePath(path) || !IsRegularFile(path))
            continue;
        const QString clean = QDir::cleanPath(path);
        if (!paths.contains(clean))
            paths.append(clean);
    }
    return paths;
}

// The timeout bounds each wait by itself, so the whole call can last longer than `timeoutMs`.
bool OpenFileChannel::SendPaths(const QString& name, const QStringList& paths, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray request;
    for (const QString& path : paths)
        request += AbsolutePath(path).toUtf8() + '\n';
    request += kEnd;
    socket.write(request);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray answer;
    // The answer may come in pieces. False can also follow a request that was received but
    // answered too late.
    while (answer.size() < kAnswer.size() && socket.waitForReadyRead(timeoutMs))
        answer += socket.readAll();
    return answer.startsWith(kAnswer);
}

namespace {

// The MIME package and the desktop entry must name the same type, since that is what links the
// files to the program.
const char kProjectMimeType[] = "application/x-velix-project";
const char kDesktopEntryName[] = "velix.desktop";

// A relative value is ignored like an unset one. `fallback` is joined straight to the home folder,
// so it must begin with a slash.
QString XdgFolder(const char* variable, const QString& fallback) {
    const QString folder = qEnvironmentVariable(variable);
    return folder.isEmpty() || QDir::isRelativePath(folder) ? QDir::homePath() + fallback : folder;
}

QByteArray ReadWhole(const QString& path) {
    QFile file;
    return OpenRegularFileForReading(file, path) ? file.readAll() : QByteArray();
}

// Writes the file when its content differs; `changed` tells whether it did.
bool WriteIfChanged(const QString& path, const QByteArray& content, bool* changed = nullptr) {
    if (changed)
        *changed = false;
    // ReadWhole gives empty bytes for an unreadable file as well, so existence is tested apart;
    // otherwise a missing file would pass as already written when the content is empty.
    if (QFileInfo::exists(path) && ReadWhole(path) == content)
        return true;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    if (!WriteFileAtomically(path, [&content](QIODevice& device) { device.write(content); }))
        return false;
    if (changed)
        *changed = true;
    return true;
}

}  // namespace

QString DesktopExecLine(const QString& program) {
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        // A literal percent sign is doubled in an Exec value.
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    // For "/opt/a b/5%" the result is "/opt/a b/5%%" in quotes, then %f. arg() replaces %1 and
    // leaves %f, which has no digit, as it stands.
    return QStringLiteral("\"%1\" %f").arg(quoted);
}

bool RegisterProjectFileType(const QString& executable) {
    const QString data = XdgFolder("XDG_DATA_HOME", QStringLiteral("/.local/share"));
    const QByteArray mimePackage = QByteArrayLiteral(
                                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                                       "  <mime-type type=\"") +
                                   kProjectMimeType +
                                   QByteArrayLiteral(
                                       "\">\n    <comment>Velix Project File</comment>\n"
                                       "    <glob pattern=\"*.prn\"/>\n  </mime-type>\n</mime-info>\n");
    bool mimeChanged = false;
    if (!WriteIfChanged(data + QStringLiteral("/mime/packages/velix-project.xml"), mimePackage, &mimeChanged))
        return false;
    const QByteArray entry = QByteArrayLiteral(
                                 "[Desktop Entry]\nType=Application\nName=Velix\n"
                                 "Comment=Velix development environment\nExec=") +
                             DesktopExecLine(executable).toUtf8() + QByteArrayLiteral("\nMimeType=") +
                             kProjectMimeType + QByteArrayLiteral(";\nTerminal=false\n");
    // The entry makes the environment one of the programs that open project
    // files; which of them is the default stays the user's choice.
    if (!WriteIfChanged(data + QStringLiteral("/applications/") + QLatin1String(kDesktopEntryName), entry))
        return false;
    // The desktop reads MIME packages through the cache of this tool.
    const QString updater = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    // A missing tool is no failure. The tool runs detached, so its result does not affect the
    // return value.
    if (mimeChanged && !updater.isEmpty())
        QProcess::startDetached(updater, {data + QStringLiteral("/mime")});
    return true;
}
