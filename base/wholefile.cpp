#include "base/wholefile.h"

#include <QSaveFile>

bool writeAndFlush(QFileDevice& file, const QByteArray& bytes)
{
    // A write longer than QFileDevice holds back (16 KB) goes straight to
    // the system. When the system takes only part of it, Qt returns the
    // shorter count and drops the refusal that stopped it, so the file has
    // no reason to give. Writing the rest again meets that refusal itself
    // (or, should room have been made meanwhile, writes the rest where the
    // first write stopped).
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    // A flush that got only part of the bytes out gives no reason; the next
    // try meets the system's refusal itself (or, should room have been made
    // meanwhile, writes the rest where the first stopped).
    return file.flush() || file.flush();
}

bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* reason)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && writeAndFlush(file, bytes) && file.commit())
        return true;
    if (reason)
        *reason = file.errorString();
    file.cancelWriting();
    return false;
}
