// The hub link's TCP socket, built as a module of its own that the program loads the first time a hub
// is connected (see hub/TcpModule.h).
#include "OrduneKit/hub/TcpModule.h"

#include <QTcpSocket>

using OrduneKit::TcpModule::Calls;
using OrduneKit::TcpModule::Handlers;

namespace {

QIODevice *make(QObject *owner, const Handlers &handlers)
{
    auto *socket = new QTcpSocket(owner);
    QObject::connect(socket, &QTcpSocket::connected, owner, handlers.connected);
    QObject::connect(socket, &QTcpSocket::readyRead, owner, handlers.readable);
    QObject::connect(socket, &QTcpSocket::errorOccurred, owner, handlers.failed);
    QObject::connect(socket, &QTcpSocket::disconnected, owner, handlers.closed);
    return socket;
}

void connectToHost(QIODevice *socket, const QString &host, quint16 port)
{
    static_cast<QTcpSocket *>(socket)->connectToHost(host, port);
}

bool isConnected(const QIODevice *socket)
{
    return static_cast<const QTcpSocket *>(socket)->state() == QAbstractSocket::ConnectedState;
}

bool closedByPeer(const QIODevice *socket)
{
    return static_cast<const QTcpSocket *>(socket)->error() == QAbstractSocket::RemoteHostClosedError;
}

void abort(QIODevice *socket)
{
    static_cast<QTcpSocket *>(socket)->abort();
}

constexpr Calls calls = {make, connectToHost, isConnected, closedByPeer, abort};

} // namespace

extern "C" Q_DECL_EXPORT const Calls *ordune_tcp_calls()
{
    return &calls;
}
