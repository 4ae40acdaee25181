#pragma once
// The firmware image, read whole into memory before the board hears
// anything. The board then gets the file as it was when the reflash began,
// whatever happens to the file while the blocks go out, and a file that
// cannot be read is found before the board has been erased.

#include <QByteArray>
#include <QString>
#include <memory>

class QIODevice;

namespace korvflash {

struct FirmwareImage {
    enum class Problem { None, ReadFailed, Empty, TooLarge };
    Problem problem = Problem::None;
    QByteArray bytes;   // the whole image when there is no problem
};

// Opens an image file for reading; nullptr when it is missing or unreadable,
// or is no regular file: a FIFO (whose opening would wait for a writer and
// freeze the window), a device, a folder.
std::unique_ptr<QIODevice> openImageFile(const QString& path);

// Reads `file` to its end, but never further than the largest image the
// block index can number (and one byte more, to tell). A file that ends
// before the size it had when it was opened was cut short while it was read.
FirmwareImage readImage(QIODevice& file);

} // namespace korvflash
