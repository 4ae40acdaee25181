#pragma once
// Cuts a firmware image into the data blocks the bootloader takes.
//
// The bootloader writes 512-byte pages; each page travels as three blocks
// of 250, 250 and 12 image bytes (every block still carries 250 data bytes,
// the rest zero). A short last read is padded with zeros, and once the image
// has run out exactly three all-zero blocks follow: the end is three reads
// in a row that return nothing. Blocks are numbered from 0 in a 16-bit
// index.

#include "featurereport.h"

#include <QtGlobal>

class QIODevice;

namespace korvflash {

struct ImageBlock {
    int counter = 0;         // counts blocks from 1
    int imageBytes = 0;      // how many of the 250 data bytes came from the image
    ChunkBytes data{};
    quint16 index() const { return quint16(counter - 1); }
};

class BlockStream {
public:
    // IndexFull: the image still has bytes (or its closing blocks are still
    // due) but the 16-bit index has numbered every block it can; an image
    // that grew after it was measured ends here, before the index wraps.
    enum class Next { Block, Finished, ReadFailed, IndexFull };

    static constexpr int kPageSize = 512;
    static constexpr int kClosingBlocks = 3;
    static constexpr qint64 kMaxBlocks = 65536;   // room in the 16-bit index

    // `expectedSize`: the image's size when the reflash began, -1 when
    // unknown.
    explicit BlockStream(QIODevice* image, qint64 expectedSize = -1);

    // Reads the next block; Finished after the third empty read in a row,
    // ReadFailed (and nothing to send) when the image cannot be read or
    // ends before its expected size: a file cut short while it is sent
    // would otherwise leave the board with part of the image.
    Next next(ImageBlock& block);

    // How many image bytes the block with this counter takes.
    static int chunkSize(int counter);
    // How many blocks an image of `imageSize` bytes travels in, the closing
    // zero blocks included.
    static qint64 blockCount(qint64 imageSize);
    // False when the image needs more blocks than the index can number.
    static bool fitsBlockIndex(qint64 imageSize);

private:
    QIODevice* m_image;
    qint64 m_expectedSize;
    qint64 m_bytesRead = 0;
    int m_counter = 1;
    int m_emptyReads = 0;
};

} // namespace korvflash
