#pragma once
// Flow meter status blocks laid out by hand from the block table, with their
// CRC-8 worked out bit by bit here rather than with Korvane's routine.

#include "support/testsupport.h"

#include "cpfm/cpfmblocks.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QLabel>
#include <QMap>
#include <cstdint>

namespace cpfmtest {

inline uint8_t checkByteOf(const QByteArray& block)
{
    return korvanetest::referenceCrc8(block, 47);
}

inline void sealStatus(QByteArray& block)
{
    block[47] = char(checkByteOf(block));
}

// A value of its own at every field; `acknowledgement` as given.
inline QByteArray handMadeStatus(uint16_t acknowledgement = 0x0201)
{
    QByteArray s(48, '\0');
    auto put = [&s](int at, std::initializer_list<int> values) {
        for (int v : values)
            s[at++] = char(v);
    };
    put(0, {0xDA, 0xFD});                 // temperature 1: -550, -5.5 degC
    put(2, {0x40, 0xE2, 0x01, 0x00});     // flow 1, first sensor: 123456 mL/min
    put(6, {0x29, 0x09});                 // temperature 2: 2345
    put(8, {0x40, 0x0D, 0x03, 0x00});     // flow 2: 200000
    put(12, {0xEE, 0xEE});                // not read
    put(14, {0xEF, 0xCD, 0xAB, 0x89});    // flow 1, second sensor: top bit set
    put(18, {0x02});                      // sensor select
    put(19, {acknowledgement & 0xFF, acknowledgement >> 8});
    for (int word = 0; word < 13; ++word)
        put(21 + 2 * word, {0x10 + word, 0x30 + word});
    sealStatus(s);
    return s;
}

// Calibration word i of handMadeStatus().
inline uint16_t handMadeCalibration(int word)
{
    return uint16_t((0x30 + word) << 8 | (0x10 + word));
}

// The words a meter leaves the factory with: 500, and 1000 for the
// switch-over value.
inline CPFmCalibration factoryCalibration()
{
    CPFmCalibration words;
    words.fill(500);
    words[12] = 1000;
    return words;
}

// One row of a window's texts: the object and its English, Russian and
// Italian text.
struct Caption {
    const char* object;
    const char* texts[3];
};

// The rows of a test run once per language: column "language", 0 to 2.
inline void addLanguageRows()
{
    QTest::addColumn<int>("language");
    QTest::newRow("English") << 0;
    QTest::newRow("Russian") << 1;
    QTest::newRow("Italian") << 2;
}

// Every label's and button's text in the window of `w` (not in the dialogs
// it owns, whose objects may have the same names), by object name.
inline QMap<QString, QString> windowTexts(const QWidget& w)
{
    QMap<QString, QString> texts;
    for (const QLabel* label : w.findChildren<QLabel*>())
        if (label->window() == w.window())
            texts.insert(label->objectName(), label->text());
    for (const QAbstractButton* button : w.findChildren<QAbstractButton*>())
        if (button->window() == w.window())
            texts.insert(button->objectName(), button->text());
    return texts;
}

} // namespace cpfmtest
