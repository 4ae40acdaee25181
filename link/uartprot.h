#pragma once
// The serial (RS-232) link to one board: each request goes out as one frame
// FF 01, payload, CRC-16 (high byte first); a reply is whatever has arrived
// 30 ms later, handed on only when its CRC-16 is right.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>

class QSerialPort;

class UartProt : public QObject {
    Q_OBJECT
public:
    explicit UartProt(QObject* parent = nullptr);
    ~UartProt() override;

    // Opens `portName` (a system name such as ttyUSB0, or a full path) at
    // 115200 8N1 without flow control: 0, or -2 when it cannot be opened.
    int open(const QString& portName);
    void close();

    // The name the port was opened with.
    QString portName() const { return m_portName; }
    // Whether the port is open; false once it was closed because its far end
    // went away, until the link is made anew.
    bool isPortOpen() const;

    // Sends `length` payload bytes as one frame: the number of bytes the port
    // took, or -1.
    int write(const uint8_t* data, uint8_t length);

    // Waits the reply window and hands out the whole frame (lead bytes and
    // CRC included) when its CRC-16 matches; else null and 0. The bytes stay
    // valid until the next read, close or destruction.
    void read(const uint8_t*& data, uint16_t& length);

    // Drops every byte the port holds unread (a reply that came after its
    // read window), so that the next read takes only what comes after it.
    // The frame the last read handed out stays valid.
    void discardInput();

    // How long a reply is gathered.
    static constexpr int replyWindowMs = 30;

signals:
    // The port was closed because its far end went away (an adapter pulled
    // out, a line hung up). Emitted once, from the event loop.
    void portLost();

private:
    void closeVanishedPort();
    void releasePort();
    bool frameChecks(const QByteArray& frame) const;

    QSerialPort* m_port = nullptr;
    QString m_portName;
    QByteArray m_frame;
};
