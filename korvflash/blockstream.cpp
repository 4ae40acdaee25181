#include "blockstream.h"

#include <algorithm>

namespace korvflash {

BlockStream::BlockStream(const QByteArray& image)
    : m_image(image)
{
    Q_ASSERT(fitsBlockIndex(image.size()));
}

int BlockStream::chunkSize(int counter)
{
    // Two full chunks and 12 bytes make up one 512-byte page.
    return counter % 3 == 0 ? kPageSize - 2 * kChunkSize : kChunkSize;
}

bool BlockStream::next(ImageBlock& block)
{
    if (m_emptyBlocks >= kClosingBlocks)
        return false;
    ImageBlock taken;
    taken.counter = m_counter;
    const qint64 left = m_image.size() - m_offset;
    taken.imageBytes = int(qMin<qint64>(chunkSize(m_counter), left));
    std::copy_n(m_image.constData() + m_offset, taken.imageBytes, taken.data.begin());
    m_offset += taken.imageBytes;
    m_emptyBlocks = taken.imageBytes == 0 ? m_emptyBlocks + 1 : 0;
    ++m_counter;
    block = taken;
    return true;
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

qint64 BlockStream::largestImage()
{
    // The blocks left for the image fill whole pages, and the rest of them
    // take 250 bytes each (a third would end its page).
    const qint64 imageBlocks = kMaxBlocks - kClosingBlocks;
    return imageBlocks / 3 * kPageSize + imageBlocks % 3 * kChunkSize;
}

} // namespace korvflash
