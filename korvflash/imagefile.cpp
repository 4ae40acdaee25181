/*
 * Opens a firmware image only when it is a regular file and reads it whole into memory, reporting
 * a failed read, an empty file or one too large for the block index.
 */
#include "imagefile.h"

#include "blockstream.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QFileInfo>
#endif

namespace korvflash {

std::unique_ptr<QIODevice> openImageFile(const QString& path)
{
    auto file = std::make_unique<QFile>(path);
#ifdef Q_OS_UNIX
    // Opened without waiting, then looked at: a FIFO put in the image's
    // place between a look and a plain open would still freeze the window.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status {};
    // A non-regular file, or a QFile that does not take the descriptor, has the descriptor closed
    // by hand and gives nullptr.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)
        || !file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
#else
    if (!QFileInfo(path).isFile() || !file->open(QIODevice::ReadOnly))
        return nullptr;
#endif
    return file;
}

FirmwareImage readImage(QIODevice& file)
{
    const qint64 limit = BlockStream::largestImage();
    // A sequential device has no size, so -1 turns off the short-read test below.
    const qint64 sizeAtOpen = file.isSequential() ? -1 : file.size();
    QByteArray bytes;
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    while (bytes.size() <= limit) {
        // Never asks past limit + 1 bytes in total, so an oversized file stops one byte past the
        // limit.
        const qint64 wanted = qMin<qint64>(piece.size(), limit + 1 - bytes.size());
        const qint64 got = file.read(piece.data(), wanted);
        if (got < 0)
            return {FirmwareImage::Problem::ReadFailed, {}};
        if (got == 0)
            break;
        bytes.append(piece.constData(), int(got));
    }
    if (bytes.size() > limit)
        return {FirmwareImage::Problem::TooLarge, {}};
    if (bytes.size() < sizeAtOpen)
        return {FirmwareImage::Problem::ReadFailed, {}};
    // Checked after the size tests, so an empty regular file reports Empty.
    if (bytes.isEmpty())
        return {FirmwareImage::Problem::Empty, {}};
    return {FirmwareImage::Problem::None, bytes};
}

} // namespace korvflash
