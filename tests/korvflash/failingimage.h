#pragma once
// Images that misbehave while they are read.
//
// An image file whose reads start failing: `good` bytes of `fill`, then
// every read returns -1, as a disk or network file gone bad would.

#include <QFile>
#include <QIODevice>
#include <algorithm>

namespace flashtest {

class FailingImage : public QIODevice {
public:
    explicit FailingImage(qint64 good, char fill = char(0x5A)) : m_good(good), m_fill(fill)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_good <= 0)
            return -1;
        const qint64 n = qMin(maxSize, m_good);
        std::fill(data, data + n, m_fill);
        m_good -= n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 m_good;
    char m_fill;
};

// An image that tells one size when it is opened and then grows while it is
// read, as a file still being written would: `total` bytes of a pattern.
class GrowingImage : public QIODevice {
public:
    GrowingImage(qint64 sizeAtOpen, qint64 total) : m_sizeAtOpen(sizeAtOpen), m_total(total)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_sizeAtOpen; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = qMin(maxSize, m_total - m_read);
        for (qint64 i = 0; i < n; ++i)
            data[i] = char((m_read + i) * 7);
        m_read += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 m_sizeAtOpen;
    qint64 m_total;
    qint64 m_read = 0;
};

// A real image file cut short on disk as its reading begins, as a copy
// over it might: the size it tells before is the whole file's; its first
// read truncates it to `keep` bytes, and the reads then end there.
class CutWhileRead : public QFile {
public:
    CutWhileRead(const QString& path, qint64 keep) : QFile(path), m_keep(keep) { open(QIODevice::ReadOnly); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (!m_cut) {
            m_cut = true;
            QFile::resize(fileName(), m_keep);
        }
        return QFile::readData(data, maxSize);
    }

private:
    qint64 m_keep;
    bool m_cut = false;
};

} // namespace flashtest
