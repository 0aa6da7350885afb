#pragma once

#include <QByteArray>
#include <QList>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <tuple>

// A pretend test hub in the test process: listens on 127.0.0.1 on a free port, takes one client
// at a time, records every byte the application sends and writes back frames built here from the
// protocol's byte layouts (its own framing and CRC, independent of the application's code).
class FakeHub
{
public:
    FakeHub()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *client = m_server.nextPendingConnection()) {
                m_client = client;
                QObject::connect(client, &QTcpSocket::readyRead, client,
                                 [this, client] { m_received += client->readAll(); });
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    FakeHub(const FakeHub &) = delete;
    FakeHub &operator=(const FakeHub &) = delete;

    quint16 port() const { return m_server.serverPort(); }
    QString host() const { return QStringLiteral("127.0.0.1"); }

    bool waitForClient(int ms = 5000)
    {
        return QTest::qWaitFor([this] { return m_client && m_client->state() == QAbstractSocket::ConnectedState; }, ms);
    }
    bool hasClient() const { return m_client != nullptr; }

    // Every byte the application has sent so far.
    QByteArray received() const { return m_received; }
    bool waitForReceived(qsizetype count, int ms = 5000)
    {
        return QTest::qWaitFor([&] { return m_received.size() >= count; }, ms);
    }
    void clearReceived() { m_received.clear(); }

    // Writes raw bytes to the client as they are.
    void write(const QByteArray &bytes)
    {
        if (m_client) {
            m_client->write(bytes);
            m_client->flush();
        }
    }
    void sendFrame(quint8 kind, const QByteArray &payload = {}) { write(frame(kind, payload)); }

    // Closes the hub's end of the connection after the bytes written so far.
    void closeClient()
    {
        if (m_client)
            m_client->disconnectFromHost();
    }

    // CRC-16, polynomial 0x1021, initial 0xFFFF, bit by bit.
    static quint16 crc16(const QByteArray &bytes)
    {
        quint16 crc = 0xFFFF;
        for (const char c : bytes) {
            crc ^= quint16(quint8(c) << 8);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
        }
        return crc;
    }

    // 6A 01, kind, length (little-endian), payload, CRC-16 of kind, length and payload.
    static QByteArray frame(quint8 kind, const QByteArray &payload = {})
    {
        QByteArray body;
        body.append(char(kind));
        body.append(char(payload.size() & 0xFF));
        body.append(char((payload.size() >> 8) & 0xFF));
        body.append(payload);
        const quint16 crc = crc16(body);
        return QByteArray("\x6A\x01", 2) + body + char(crc & 0xFF) + char(crc >> 8);
    }

    // Payloads of the hub's messages, field by field.
    static QByteArray helloPayload(quint8 major, quint8 minor, quint32 serial, quint8 fitted, const QByteArray &board)
    {
        QByteArray p;
        p.append(char(major)).append(char(minor));
        for (int shift = 0; shift < 32; shift += 8)
            p.append(char((serial >> shift) & 0xFF));
        p.append(char(fitted)).append(char(board.size())).append(board);
        return p;
    }
    static QByteArray reportPayload(char letter, quint8 number, quint8 result, const QByteArray &detail = {})
    {
        QByteArray p;
        p.append(letter).append(char(number)).append(char(result)).append(char(detail.size()));
        return p + detail;
    }
    // A faulty hub's flood, to be sent in one write: a report of every test of the three stages (C,
    // then B, then A; results in turn pass, fail, skipped), then 20,000 repeats of stage A's first
    // forty tests.
    static QByteArray reportFlood()
    {
        QByteArray frames;
        for (const char stage : {'C', 'B', 'A'}) {
            for (int number = 0; number < 256; ++number)
                frames += frame(0x05, reportPayload(stage, quint8(number), quint8(number % 3)));
        }
        for (int i = 0; i < 20000; ++i)
            frames += frame(0x05, reportPayload('A', quint8(i % 40), quint8(i % 2)));
        return frames;
    }
    // An ID-chip record of 64 bytes, laid out field by field.
    static QByteArray cardPayload(const QByteArray &name, const QByteArray &serial, quint16 maker, quint16 product,
                                  quint8 revision, quint8 klass, quint8 power, quint16 mA)
    {
        QByteArray r("ORDN", 4);
        r.append(char(1));
        r.append(char(maker & 0xFF)).append(char(maker >> 8));
        r.append(char(product & 0xFF)).append(char(product >> 8));
        r.append(char(revision)).append(char(klass)).append(char(power));
        r.append(char(mA & 0xFF)).append(char(mA >> 8));
        r.append(2, '\0');
        r.append(name.leftJustified(32, '\0', true));
        r.append(serial.leftJustified(16, '\0', true));
        return r;
    }
    static QByteArray cardReadingPayload(quint8 channel, quint8 unit, qint32 value, qint8 exponent,
                                         const QByteArray &label)
    {
        QByteArray p;
        p.append(char(channel)).append(char(unit));
        for (int shift = 0; shift < 32; shift += 8)
            p.append(char((quint32(value) >> shift) & 0xFF));
        p.append(char(exponent)).append(char(label.size())).append(label);
        return p;
    }
    // A fault record: the count, then per entry the boot number (little-endian), stage letter, test
    // number and result.
    static QByteArray faultRecordPayload(const QList<std::tuple<quint32, char, quint8, quint8>> &entries)
    {
        QByteArray p(1, char(entries.size()));
        for (const auto &[boot, letter, number, result] : entries) {
            for (int shift = 0; shift < 32; shift += 8)
                p.append(char((boot >> shift) & 0xFF));
            p.append(letter).append(char(number)).append(char(result));
        }
        return p;
    }

private:
    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_received;
};
