#include "base/wholefile.h"

#include <QSaveFile>

bool writeAndFlush(QFileDevice& file, const QByteArray& bytes)
{
    if (file.write(bytes) != bytes.size())
        return false;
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
