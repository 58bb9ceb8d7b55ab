/*
 * Lets one copy per user run, using a lock file and a local socket. The copy that gets the lock
 * listens on the socket; one that doesn't connects to it and reports that another copy was found.
 * The connection itself calls raise_, and the text sent is not read.
 */
#include "platform/SingleInstance.h"

#include <unistd.h>

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

QString SocketPath() { return SingleInstanceFolder() + "/kavro-" + QString::number(getuid()) + ".socket"; }
QString LockPath() { return SingleInstanceFolder() + "/kavro-" + QString::number(getuid()) + ".lock"; }

}  // namespace

QString SingleInstanceFolder() {
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) runtime = QDir::tempPath();
    return runtime;
}

SingleInstance::SingleInstance(std::function<void()> raise) : raise_(std::move(raise)) {}

SingleInstance::~SingleInstance() { Release(); }

// The server goes before the lock: a new copy could otherwise take the lock and create its socket,
// only for this close to remove it.
void SingleInstance::Release() {
    // Closing the server removes its socket file; the lock file goes with
    // the lock.
    if (server_) server_->close();
    server_.reset();
    lock_.reset();
}

bool SingleInstance::OtherCopyRaised() {
    if (decided_) return false;
    decided_ = true;
    lock_ = std::make_unique<QLockFile>(LockPath());
    lock_->setStaleLockTime(0);  // a lock whose process is gone is taken over
    if (!lock_->tryLock(0)) {
        lock_.reset();
        QLocalSocket socket;
        socket.connectToServer(SocketPath());
        if (socket.waitForConnected(1000)) {
            socket.write("raise\n");
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
        }
        other_ = true;
        return true;
    }
    // A crashed copy can leave its socket file behind, which would make listen() fail. Removing it
    // needs the lock held, or a running copy's socket would go.
    QLocalServer::removeServer(SocketPath());
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
        while (QLocalSocket* client = server_->nextPendingConnection()) {
            QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            if (raise_) raise_();
        }
    });
    server_->listen(SocketPath());
    return false;
}
