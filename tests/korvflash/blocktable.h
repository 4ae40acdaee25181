#pragma once
// The images of the block table and the image bytes each of their blocks
// carries, in index order: pages of 250, 250 and 12, then three zero blocks.

#include <QList>
#include <QtTest>

namespace flashtest {

inline void addBlockTableRows()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("imageBytes");   // per block, in index order
    QTest::newRow("500") << 500 << QList<int>{250, 250, 0, 0, 0};
    QTest::newRow("512") << 512 << QList<int>{250, 250, 12, 0, 0, 0};
    QTest::newRow("1000") << 1000 << QList<int>{250, 250, 12, 250, 238, 0, 0, 0};
    QTest::newRow("1024") << 1024 << QList<int>{250, 250, 12, 250, 250, 12, 0, 0, 0};
    QTest::newRow("1025") << 1025 << QList<int>{250, 250, 12, 250, 250, 12, 1, 0, 0, 0};
}

} // namespace flashtest
