#include "OrduneKit/hub/HubLink.h"

#include "OrduneKit/hub/TcpModule.h"

#include <QIODevice>
#include <QMetaMethod>

#include <utility>

using namespace Qt::StringLiterals;

namespace OrduneKit {

namespace {
constexpr qint64 largestChunk = 65536;
// Chunks read in one turn of the event loop; the rest waits for the next turn, so a flood of
// bytes never holds up the window for long.
constexpr int chunksPerTurn = 4;
// A hub writes each frame whole, so on the bench link its bytes arrive within milliseconds.
constexpr int waitingStartLimitMs = 500;
}

QString HubLink::simulatorPortText()
{
    return QString::number(simulatorPort);
}

bool HubLink::isSimulator(const QString &portText)
{
    return portText == simulatorPortText();
}

HubLink::HubLink(QObject *parent) : QObject(parent)
{
    m_waitTimer.setSingleShot(true);
    m_waitTimer.setInterval(waitingStartLimitMs);
    connect(&m_waitTimer, &QTimer::timeout, this, &HubLink::giveUpWaitingStart);
}

HubLink::~HubLink()
{
    // The socket is a child and dies after this object; keep it from calling back into it.
    if (m_socket) {
        m_socket->disconnect(this);
        m_tcp->abort(m_socket);
    }
}

void HubLink::dropSocket()
{
    QIODevice *socket = std::exchange(m_socket, nullptr);
    m_receiving = false;
    m_pending.clear();
    m_waitTimer.stop();
    m_waitingAt = -1;
    socket->disconnect(this);
    m_tcp->abort(socket);
    // Later, because this may run inside one of the socket's own signals.
    socket->deleteLater();
}

void HubLink::connectToHub(const QString &host, quint16 port)
{
    const bool hadConnection = m_socket != nullptr;
    if (hadConnection)
        dropSocket();
    m_reader = FrameReader();

    QString problem = u"Bad port"_s;
    const TcpModule::Calls *tcp = port == 0 ? nullptr : TcpModule::calls(&problem);
    if (!tcp) {
        if (hadConnection)
            emit stateReported(State::idle());
        emit stateReported(State::failed(problem));
        return;
    }

    TcpModule::Handlers handlers;
    handlers.connected = [this] { onConnected(); };
    handlers.readable = [this] { onReadable(); };
    handlers.failed = [this] { onSocketError(); };
    handlers.closed = [this] { onSocketClosed(); };
    m_tcp = tcp;
    QIODevice *socket = tcp->make(this, handlers);
    m_socket = socket;
    m_receiving = true;

    if (hadConnection)
        emit stateReported(State::idle());
    emit stateReported(State::connecting());
    // A receiver may have dropped the new connection already.
    if (m_socket == socket)
        tcp->connectToHost(socket, host, port);
}

void HubLink::disconnectFromHub()
{
    if (!m_socket)
        return;
    dropSocket();
    emit stateReported(State::idle());
}

void HubLink::send(Wire::Kind kind, QByteArrayView payload)
{
    if (!m_socket || !m_tcp->isConnected(m_socket))
        return;
    const QByteArray frame = Wire::encode(kind, payload);
    if (!frame.isEmpty())
        m_socket->write(frame);
}

void HubLink::onConnected()
{
    emit stateReported(State::connected());
    send(Wire::Kind::helloReq);
}

void HubLink::onReadable() { readAvailable(chunksPerTurn); }

void HubLink::readAvailable(int chunks)
{
    QIODevice *const socket = m_socket;
    while (m_receiving && m_socket == socket && socket->bytesAvailable() > 0) {
        if (chunks-- == 0) {
            if (!m_moreQueued) {
                m_moreQueued = true;
                QMetaObject::invokeMethod(this, [this] {
                    m_moreQueued = false;
                    onReadable();
                }, Qt::QueuedConnection);
            }
            break;
        }
        const QList<FrameReader::Frame> frames = m_reader.feed(socket->read(largestChunk));
        if (isSignalConnected(QMetaMethod::fromSignal(&HubLink::eventReceived)))
            m_pending.append(frames);
    }
    watchWaitingStart();
    deliverPending();
}

void HubLink::deliverPending()
{
    // Frames wait in one queue, so a receiver that runs the event loop and so lets more bytes in
    // still sees them in stream order. A receiver that drops the connection drops its frames.
    if (m_pending.isEmpty())
        return;
    while (!m_pending.isEmpty()) {
        const FrameReader::Frame frame = m_pending.takeFirst();
        emit eventReceived(HubEvent::decode(frame.type, frame.payload));
    }
    emit eventsDelivered();
}

void HubLink::watchWaitingStart()
{
    const qint64 waiting = m_receiving ? m_reader.waitingStart() : -1;
    if (waiting == m_waitingAt)
        return;
    m_waitingAt = waiting;
    m_waitingFedUpTo = m_reader.fed();
    if (waiting < 0)
        m_waitTimer.stop();
    else
        m_waitTimer.start();
}

void HubLink::giveUpWaitingStart()
{
    if (!m_receiving || m_reader.waitingStart() != m_waitingAt)
        return;
    // Every start that has waited as long, the one the timer was set for and those behind it.
    const QList<FrameReader::Frame> frames = m_reader.giveUpWaitingStarts(m_waitingFedUpTo);
    if (isSignalConnected(QMetaMethod::fromSignal(&HubLink::eventReceived)))
        m_pending.append(frames);
    watchWaitingStart();
    deliverPending();
}

void HubLink::onSocketError()
{
    if (m_tcp->closedByPeer(m_socket))
        stopReceiving(u"The hub closed the connection"_s);
    else
        stopReceiving(m_socket->errorString());
}

void HubLink::onSocketClosed() { stopReceiving(u"The hub closed the connection"_s); }

void HubLink::stopReceiving(const QString &why)
{
    if (!m_receiving)
        return;
    // Frames that came with the close or the error are delivered before the failure.
    QIODevice *const socket = m_socket;
    readAvailable(-1);
    if (m_socket != socket || !m_receiving)
        return;
    // The connection is kept, failed, until the next connectToHub or disconnectFromHub.
    m_receiving = false;
    m_waitTimer.stop();
    m_waitingAt = -1;
    emit stateReported(State::failed(why));
}

QDebug operator<<(QDebug debug, const HubLink::State &state)
{
    QDebugStateSaver saver(debug);
    debug.nospace();
    switch (state.kind) {
    case HubLink::State::Kind::failed:
        debug << "failed(" << state.text << ')';
        break;
    case HubLink::State::Kind::idle:
        debug << "idle";
        break;
    case HubLink::State::Kind::connecting:
        debug << "connecting";
        break;
    case HubLink::State::Kind::connected:
        debug << "connected";
        break;
    }
    return debug;
}

} // namespace OrduneKit
