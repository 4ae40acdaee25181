// The dial dialog: the pointer's end and the ruler's labels, the dial drawn
// over its whole label whatever part is exposed, the number, and the Zero
// button, which arms the angle-zero byte of the bench's next request once.

#include "support/simstand.h"
#include "support/testsupport.h"
#include "tnvdfixtures.h"

#include "link/deviceconfig.h"
#include "tnvd/limb.h"
#include "tnvd/tnvd.h"

#include <QImage>
#include <QLCDNumber>
#include <QPushButton>
#include <QSignalSpy>

using namespace korvanetest;

namespace {

bool isRed(QRgb pixel)
{
    return qRed(pixel) > 180 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

} // namespace

class TestLimb : public QObject {
    Q_OBJECT

private slots:
    void init() { boxes().clear(); }

    void pointerEnd_data()
    {
        QTest::addColumn<int>("angle");
        QTest::addColumn<QPoint>("end");
        // A dial 200 wide: the pointer is 100 long from (100, 100). The
        // angle turns by 3.14 per half turn, and each end is truncated.
        QTest::newRow("0 right") << 0 << QPoint(200, 100);
        QTest::newRow("90 down") << 90 << QPoint(100, 199);
        QTest::newRow("180 left") << 180 << QPoint(0, 100);
        QTest::newRow("270 up") << 270 << QPoint(99, 0);
        QTest::newRow("358 just above right") << 358 << QPoint(199, 96);
    }
    void pointerEnd()
    {
        QFETCH(int, angle);
        QFETCH(QPoint, end);
        QCOMPARE(limb::pointerEnd(QPoint(100, 100), 100, angle), end);
    }

    void ruleLabels_data()
    {
        QTest::addColumn<int>("angle");
        QTest::addColumn<QList<int>>("labels");
        QTest::newRow("0") << 0 << QList<int>{4, 3, 2, 1, 0, 359, 358, 357, 356, 355};
        QTest::newRow("90") << 90 << QList<int>{94, 93, 92, 91, 90, 89, 88, 87, 86, 85};
        // Above 359 the labels go on from 0.
        QTest::newRow("358") << 358 << QList<int>{2, 1, 0, 359, 358, 357, 356, 355, 354, 353};
    }
    void ruleLabels()
    {
        QFETCH(int, angle);
        QFETCH(QList<int>, labels);
        const std::array<int, 10> shown = limb::ruleLabels(angle);
        QCOMPARE(QList<int>(shown.begin(), shown.end()), labels);
    }

    void scaledFont_data()
    {
        QTest::addColumn<bool>("pixels");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("scaled");
        QTest::newRow("9 pt") << false << 9 << 13;
        QTest::newRow("12 pt") << false << 12 << 18;
        // A font sized in pixels has no point size to scale.
        QTest::newRow("16 px") << true << 16 << 24;
    }
    void scaledFont()
    {
        QFETCH(bool, pixels);
        QFETCH(int, size);
        QFETCH(int, scaled);
        QFont font("Tahoma");
        if (pixels)
            font.setPixelSize(size);
        else
            font.setPointSize(size);
        const QFont larger = limb::scaledFont(font, 1.5);
        QCOMPARE(pixels ? larger.pixelSize() : larger.pointSize(), scaled);
    }

    void theDialogAsBuilt()
    {
        Limb dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("Limb"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Лимб"));
        QCOMPARE(dialog.minimumSize(), QSize(953, 696));
        auto* number = dialog.findChild<QLCDNumber*>("lcdNumber");
        QVERIFY(number);
        QCOMPARE(number->digitCount(), 3);
        QCOMPARE(number->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::darkGreen));
        QCOMPARE(number->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(Qt::darkGreen));
        QCOMPARE(dialog.findChild<QPushButton*>("pushButton_zero")->text(), QStringLiteral("Zero"));
        QVERIFY(dialog.circle()->width() >= 200 && dialog.rule()->height() >= 500);
        dialog.setAngle(123);
        QCOMPARE(dialog.circle()->angle(), uint16_t(123));
        QCOMPARE(dialog.rule()->angle(), uint16_t(123));
        QCOMPARE(number->intValue(), 123);
    }

    // Beside the tall ruler the dial keeps its square label, so the picture
    // stays a circle and the pointer (half the label's width) reaches its
    // ring, at the dialog's own size and larger.
    void theDialStaysRoundInTheDialog_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("as designed") << QSize(953, 696);
        QTest::newRow("larger") << QSize(1400, 900);
    }
    void theDialStaysRoundInTheDialog()
    {
        QFETCH(QSize, size);
        Limb dialog;
        dialog.resize(size);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.circle()->size(), QSize(200, 200));
        QVERIFY(dialog.rule()->height() >= 500);
    }

    // Painting only part of the dial (a window over it moved away) draws
    // that part of the whole picture, not a small dial in the part.
    void theDialIsDrawnOverItsWholeLabel()
    {
        LimbCircle circle;
        circle.resize(200, 200);
        circle.setAngle(45);
        QImage image(200, 200, QImage::Format_ARGB32);
        image.fill(Qt::white);
        // The part is drawn where it lies on the dial.
        circle.render(&image, QPoint(100, 100), QRegion(100, 100, 100, 100));
        // On the pointer from (100, 100) toward (170, 170).
        QVERIFY(isRed(image.pixel(135, 135)));
        QVERIFY(isRed(image.pixel(160, 160)));
        // Where a pointer drawn from the exposed part's centre would end.
        QVERIFY(!isRed(image.pixel(190, 190)));
    }

    void eachZeroClickEmitsOnce()
    {
        Limb dialog;
        QSignalSpy zero(&dialog, &Limb::set_zero_limb);
        QTest::mouseClick(dialog.findChild<QPushButton*>("pushButton_zero"), Qt::LeftButton);
        QCOMPARE(zero.size(), 1);
        QTest::mouseClick(dialog.findChild<QPushButton*>("pushButton_zero"), Qt::LeftButton);
        QCOMPARE(zero.size(), 2);
    }

    // One Zero click: the next request asks for the zero, the bench takes
    // it, and the request after its acknowledgement no longer asks.
    void aZeroClickArmsTheNextRequestOnce()
    {
        tnvdfixture::BenchRig rig(true, 60000, [](SimStand& stand, int board) { stand.setInput(board, "angle", 12345); });
        Tnvd& bench = *rig.panel;
        SimStand& stand = *rig.stand;
        const int board = rig.board;
        QVERIFY(bench.isConnected());
        bench.RxTxHandler();
        QCOMPARE(bench.limb()->circle()->angle(), uint16_t(123));
        QTest::mouseClick(bench.limb()->findChild<QPushButton*>("pushButton_zero"), Qt::LeftButton);
        QCOMPARE(bench.request().angleZero, uint8_t(1));
        bench.RxTxHandler();
        bench.RxTxHandler();
        bench.RxTxHandler();
        const QList<QByteArray> reports = stand.reports(board);
        QCOMPARE(reports.size(), 4);
        QCOMPARE(int(reports.at(0).at(3 + 10)), 0);
        QCOMPARE(int(reports.at(1).at(3 + 10)), 1);
        QCOMPARE(int(reports.at(2).at(3 + 10)), 0);
        QCOMPARE(int(reports.at(3).at(3 + 10)), 0);
        QCOMPARE(bench.request().angleZero, uint8_t(0));
        QVERIFY(bench.limb()->circle()->angle() < 5);
    }
};

KORVANE_TEST_MAIN(TestLimb)
#include "tst_limb.moc"
