// The udev rule shipped for Linux: every board Korvane and korvflash talk to
// (their bootloaders keep the same IDs) is open to the user at the desk.

#include "support/testsupport.h"

#include "devicetable.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

class TestUdevRule : public QObject {
    Q_OBJECT

    static QString rulesFile() { return QStringLiteral(KORVANE_SOURCE_DIR "/packaging/70-korvane.rules"); }

private slots:
    void listsTheThreeBoards()
    {
        QFile file(rulesFile());
        QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(rulesFile()));
        // sysfs writes the IDs as four lower-case hex digits, and udev
        // compares them as text.
        static const char* const kRule =
            R"rule(^SUBSYSTEM=="hidraw", ATTRS\{idVendor\}=="([0-9a-f]{4})", ATTRS\{idProduct\}=="([0-9a-f]{4})", TAG\+="uaccess"$)rule";
        const QRegularExpression rule(QString::fromLatin1(kRule));
        QSet<QString> listed;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QRegularExpressionMatch match = rule.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            listed << match.captured(1) + QLatin1Char(':') + match.captured(2);
        }
        QSet<QString> boards;
        for (const korvflash::DeviceType& board : korvflash::deviceTable())
            boards << QStringLiteral("%1:%2").arg(board.vendorId, 4, 16, QLatin1Char('0')).arg(board.productId, 4, 16, QLatin1Char('0'));
        QCOMPARE(boards, (QSet<QString>{"c251:1701", "1251:5201", "5631:5346"}));
        QCOMPARE(listed, boards);
    }
};

KORVANE_TEST_MAIN(TestUdevRule)
#include "tst_udevrule.moc"
