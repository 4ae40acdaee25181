#include "link/uartprot.h"

#include "base/log.h"
#include "link/serialframe.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QThread>

namespace {
// How long a frame may take to leave before write gives up waiting on it.
constexpr int kWriteTimeoutMs = 10;
const QString kCrcRule = QStringLiteral("--------------------------------");

QString hexByte(uint8_t byte)
{
    return QString::number(byte, 16);
}
}

UartProt::UartProt(QObject* parent)
    : QObject(parent)
{
}

UartProt::~UartProt()
{
    releasePort();
}

int UartProt::open(const QString& portName)
{
    releasePort();
    auto* port = new QSerialPort(portName, this);
    port->setBaudRate(QSerialPort::Baud115200);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    if (portName.isEmpty() || !port->open(QIODevice::ReadWrite)) {
        delete port;
        return -2;
    }
    m_port = port;
    m_portName = portName;
    // A port whose far end is gone (an adapter pulled out, a hung-up line)
    // reports a read error at every turn of the event loop, which then never
    // rests. Such a port is closed: from then on the link sends and reads
    // nothing, as with any dead line, until it is opened again. Closed from
    // the event loop, never inside the port's own notification.
    connect(port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError)
            QMetaObject::invokeMethod(this, &UartProt::closeVanishedPort, Qt::QueuedConnection);
    });
    return 0;
}

void UartProt::closeVanishedPort()
{
    // The errors come in bursts: only the first finds the port open.
    if (!m_port || !m_port->isOpen())
        return;
    m_frame.clear();
    m_port->close();
    emit portLost();
}

bool UartProt::isPortOpen() const
{
    return m_port && m_port->isOpen();
}

void UartProt::close()
{
    m_frame.clear();
    if (m_port)
        m_port->close();
}

void UartProt::releasePort()
{
    m_frame.clear();
    delete m_port;
    m_port = nullptr;
}

int UartProt::write(const uint8_t* data, uint8_t length)
{
    if (!m_port || !m_port->isOpen() || (length > 0 && !data))
        return -1;
    const QByteArray frame = SerialFrame::wrap(data, length);
    const qint64 taken = m_port->write(frame);
    // No event loop runs inside an exchange: push the bytes out here.
    m_port->flush();
    if (m_port->bytesToWrite() > 0)
        m_port->waitForBytesWritten(kWriteTimeoutMs);
    return int(taken);
}

void UartProt::read(const uint8_t*& data, uint16_t& length)
{
    data = nullptr;
    length = 0;
    m_frame.clear();
    if (!m_port || !m_port->isOpen())
        return;

    // Gather for the whole window: the port only fills while we wait on it.
    QElapsedTimer window;
    window.start();
    for (qint64 left = replyWindowMs; left > 0; left = replyWindowMs - window.elapsed()) {
        if (!m_port->waitForReadyRead(int(left)) && m_port->error() != QSerialPort::TimeoutError) {
            // A broken port would return at once: sit out the window instead of spinning.
            const qint64 rest = replyWindowMs - window.elapsed();
            if (rest > 0)
                QThread::msleep(static_cast<unsigned long>(rest));
            break;
        }
    }
    if (m_port->error() == QSerialPort::TimeoutError)
        m_port->clearError();
    const QByteArray frame = m_port->readAll();
    if (!frameChecks(frame))
        return;
    m_frame = frame;
    data = reinterpret_cast<const uint8_t*>(m_frame.constData());
    length = uint16_t(m_frame.size());
}

void UartProt::discardInput()
{
    if (m_port && m_port->isOpen())
        m_port->clear(QSerialPort::Input);
}

bool UartProt::frameChecks(const QByteArray& frame) const
{
    const SerialFrame::Check check =
        SerialFrame::check(reinterpret_cast<const uint8_t*>(frame.constData()), size_t(frame.size()));
    if (check.accepted())
        return true;
    logLine(kCrcRule);
    logLine(QStringLiteral("CRC error"));
    if (check.result == SerialFrame::Check::WrongLength) {
        logLine(QStringLiteral("  error lengh "));
        return false;
    }
    logLine(QStringLiteral("  Expect: ") + hexByte(check.expected));
    logLine(QStringLiteral("  Comming: ") + hexByte(check.coming));
    return false;
}
