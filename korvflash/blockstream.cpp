#include "blockstream.h"

#include <QIODevice>

namespace korvflash {

BlockStream::BlockStream(QIODevice* image, qint64 expectedSize)
    : m_image(image)
    , m_expectedSize(expectedSize)
{
}

int BlockStream::chunkSize(int counter)
{
    // Two full chunks and 12 bytes make up one 512-byte page.
    return counter % 3 == 0 ? kPageSize - 2 * kChunkSize : kChunkSize;
}

BlockStream::Next BlockStream::next(ImageBlock& block)
{
    if (m_emptyReads >= kClosingBlocks)
        return Next::Finished;
    if (m_counter > kMaxBlocks)
        return Next::IndexFull;
    ImageBlock read;
    read.counter = m_counter;
    const int wanted = chunkSize(m_counter);
    const qint64 got = m_image->read(reinterpret_cast<char*>(read.data.data()), wanted);
    if (got < 0)
        return Next::ReadFailed;
    m_bytesRead += got;
    if (got < wanted && m_expectedSize >= 0 && m_bytesRead < m_expectedSize)
        return Next::ReadFailed;
    read.imageBytes = int(got);
    m_emptyReads = got == 0 ? m_emptyReads + 1 : 0;
    ++m_counter;
    block = read;
    return Next::Block;
}

qint64 BlockStream::blockCount(qint64 imageSize)
{
    const qint64 pages = imageSize / kPageSize;
    const qint64 rest = imageSize % kPageSize;
    qint64 restBlocks = 0;
    if (rest > 2 * kChunkSize)
        restBlocks = 3;
    else if (rest > kChunkSize)
        restBlocks = 2;
    else if (rest > 0)
        restBlocks = 1;
    return pages * 3 + restBlocks + kClosingBlocks;
}

bool BlockStream::fitsBlockIndex(qint64 imageSize)
{
    return imageSize >= 0 && blockCount(imageSize) <= kMaxBlocks;
}

} // namespace korvflash
