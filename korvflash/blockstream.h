#pragma once
// Cuts a firmware image into the data blocks the bootloader takes.
//
// The bootloader writes 512-byte pages; each page travels as three blocks
// of 250, 250 and 12 image bytes (every block still carries 250 data bytes,
// the rest zero). A short last block is padded with zeros, and once the
// image has run out exactly three all-zero blocks follow. Blocks are
// numbered from 0 in a 16-bit index.

#include "featurereport.h"

#include <QByteArray>
#include <QtGlobal>

namespace korvflash {

struct ImageBlock {
    int counter = 0;         // counts blocks from 1
    int imageBytes = 0;      // how many of the 250 data bytes came from the image
    ChunkBytes data{};
    quint16 index() const { return quint16(counter - 1); }
};

class BlockStream {
public:
    static constexpr int kPageSize = 512;
    static constexpr int kClosingBlocks = 3;
    static constexpr qint64 kMaxBlocks = 65536;   // room in the 16-bit index

    // `image` must fit the block index (fitsBlockIndex): a larger one would
    // wrap the index and overwrite the start of the firmware.
    explicit BlockStream(const QByteArray& image);

    // Gives the next block; false once the three closing blocks have gone.
    bool next(ImageBlock& block);

    // How many image bytes the block with this counter takes.
    static int chunkSize(int counter);
    // How many blocks an image of `imageSize` bytes travels in, the closing
    // zero blocks included.
    static qint64 blockCount(qint64 imageSize);
    // False when the image needs more blocks than the index can number.
    static bool fitsBlockIndex(qint64 imageSize);
    // The size of the largest image the index can number.
    static qint64 largestImage();

private:
    QByteArray m_image;
    qint64 m_offset = 0;
    int m_counter = 1;
    int m_emptyBlocks = 0;
};

} // namespace korvflash
