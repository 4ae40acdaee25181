// The print dialog: its form, the comment from "template.txt" in the
// application folder, the page printed to PDF and read back, a printer that
// cannot start, the system print dialog, and the main window's Print command
// with its picture of the window.

#include "support/testsupport.h"
#include "cptester/reportchecks.h"

#include "app/mainwindow.h"
#include "app/print.h"
#include "cpfm/cpfm.h"
#include "cptester/cptester.h"
#include "tnvd/tnvd.h"
#include "link/deviceconfig.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

using namespace korvanetest;

namespace {

// A green far from the white page and the black frame, so a sampled page pixel tells whether it
// lies inside the picture.
const QColor kPictureColour(20, 200, 40);

// A 900 x 400 picture, as the main window hands over: one colour with a
// dark frame, so the page shows where it went.
QPixmap windowPicture()
{
    QPixmap picture(900, 400);
    picture.fill(kPictureColour);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::black, 8));
    // The pen is 8 wide and centred on the rectangle's edge, so inset by 4 the stroke runs from 0
    // to 8 pixels inside the border and none of the frame is cut off.
    painter.drawRect(picture.rect().adjusted(4, 4, -4, -4));
    return picture;
}

// Used for both the printed page and the probe printer, so both have the same A4 portrait layout
// and the same geometry.
void preparePdf(QPrinter& printer, const QString& path)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageSize(QPageSize(QPageSize::A4));
}

// The images pdfimages lists, as "width x height".
QStringList pdfImages(const QString& pdf)
{
    QStringList sizes;
    const QStringList lines = reportchecks::run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two header lines, then: page num type width height ...
    for (int i = 2; i < lines.size(); ++i) {
        // simplified() collapses the column padding into single spaces, so field 2 is the type,
        // field 3 the width and field 4 the height.
        const QStringList fields = lines.at(i).simplified().split(QLatin1Char(' '));
        // Rows with another type than "image" are left out, so the list holds only the images
        // themselves.
        if (fields.size() > 4 && fields.at(2) == QLatin1String("image"))
            sizes << fields.at(3) + QLatin1String(" x ") + fields.at(4);
    }
    return sizes;
}

// Rendering and compression move a colour by a step or two.
bool near(const QColor& a, const QColor& b)
{
    // Each channel may differ by up to 6: (24, 197, 40) counts as near kPictureColour, while the
    // black frame or the white page is far off.
    return qAbs(a.red() - b.red()) <= 6 && qAbs(a.green() - b.green()) <= 6 && qAbs(a.blue() - b.blue()) <= 6;
}

QString numberedLines(int count)
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("line %1 of the comment\n").arg(i, 3, 10, QLatin1Char('0'));
    return text;
}

} // namespace

class TestPrint : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function, so boxes recorded and device settings changed by one test do
    // not reach the next.
    void init()
    {
        boxes().clear();
        sharedDeviceConfig() = DeviceConfig{};
    }

    void form()
    {
        TempAppDir dir;
        // An empty template still exists, so no missing-template box is shown, as the last check
        // of this test requires.
        dir.write("template.txt", "");
        Print dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("Print"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Print"));
        QCOMPARE(dialog.size(), QSize(581, 378));
        QCOMPARE(dialog.findChild<QLabel*>("label")->text(), QStringLiteral("Комментарии:"));
        auto* button = dialog.findChild<QPushButton*>("pushButton_print");
        QCOMPARE(button->text(), QStringLiteral("Печать"));
        QCOMPARE(button->minimumHeight(), 26);
        QCOMPARE(button->maximumWidth(), 85);
        QVERIFY(dialog.findChild<QPlainTextEdit*>("plainTextEdit"));
        QVERIFY(boxes().shown.isEmpty());
    }

    void loadTemplate_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("comment");
        QTest::newRow("plain") << QByteArray("Pump 0445010001\nchecked by: \n") << "Pump 0445010001\nchecked by: \n";
        QTest::newRow("Cyrillic") << QString::fromUtf8("Насос ТНВД № 7\nОператор: Иванов").toUtf8()
                                  << QString::fromUtf8("Насос ТНВД № 7\nОператор: Иванов");
        // The comment stops at the first zero byte: the 12 bytes "before\0after" give "before".
        QTest::newRow("zero byte") << QByteArray("before\0after", 12) << "before";
        // With the zero byte first, nothing comes before it and the comment is empty.
        QTest::newRow("zero first") << QByteArray("\0after", 6) << "";
        // 11 bytes repeated 20000 times give 220000 characters, all of which must reach the
        // comment unchanged.
        const QByteArray longText = QByteArray("0123456789 ").repeated(20000);
        QTest::newRow("very long") << longText << QString::fromLatin1(longText);
    }
    void loadTemplate()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, comment);
        TempAppDir dir;
        dir.write("template.txt", bytes);
        Print dialog;
        QCOMPARE(dialog.comment(), comment);
        QVERIFY(boxes().shown.isEmpty());
    }

    // The template is the application folder's, whatever folder we were
    // started from.
    void templateFromTheApplicationFolder()
    {
        TempAppDir dir;
        dir.write("template.txt", "from the application folder");
        QTemporaryDir elsewhere;
        QFile other(elsewhere.filePath("template.txt"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("from the working folder");
        other.close();
        const QString before = QDir::currentPath();
        QDir::setCurrent(elsewhere.path());
        Print dialog;
        // The working folder is restored before the comparison, because a failing QCOMPARE returns
        // at once and would leave later tests in the other folder.
        QDir::setCurrent(before);
        QCOMPARE(dialog.comment(), QStringLiteral("from the application folder"));
    }

    void missingTemplateShowsItsBox()
    {
        // No template is written here, so the dialog cannot open one and must show the warning
        // box.
        TempAppDir dir;
        Print dialog;
        QCOMPARE(boxes().shown.size(), 1);
        const ShownBox shown = boxes().shown.first();
        QCOMPARE(shown.parent, static_cast<QWidget*>(&dialog));
        QCOMPARE(shown.request.icon, QMessageBox::Warning);
        QCOMPARE(shown.request.title, QStringLiteral("Error"));
        // Only the start is fixed, because the reason after it comes from the system and its
        // wording can vary.
        QVERIFY2(shown.request.text.startsWith(QStringLiteral("Can't open' ./template.txt\nReason: ")),
                 qPrintable(shown.request.text));
        QVERIFY(shown.request.text.endsWith(QLatin1Char('.')));
        QCOMPARE(shown.request.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(dialog.comment().isEmpty());
    }

    void printPageToPdf_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("cut");
        QTest::newRow("Cyrillic") << QString::fromUtf8("Насос ТНВД № 7, оператор Иванов")
                                  << QStringList{QString::fromUtf8("Насос ТНВД № 7, оператор Иванов")} << QStringList();
        // 550 units hold some twenty lines of Arial 14 pt: the rest never
        // reaches the page, let alone the picture below.
        QTest::newRow("long") << numberedLines(200)
                              << QStringList{"line 001 of the comment", "line 015 of the comment"}
                              << QStringList{"line 040 of the comment", "line 200 of the comment"};
        // With an empty comment no text may appear on the page, but the picture must still be
        // there.
        QTest::newRow("empty") << QString() << QStringList() << QStringList();
    }
    void printPageToPdf()
    {
        QFETCH(QString, comment);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, cut);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("page.pdf");
        {
            // The printer lives only in this block, so it is gone before the file is read back.
            QPrinter printer(QPrinter::ScreenResolution);
            preparePdf(printer, pdf);
            QVERIFY(printPage(printer, comment, windowPicture()));
        }
        // Exactly one page, even for a 200-line comment whose lines do not fit on it.
        QCOMPARE(reportchecks::pageCount(pdf), 1);
        const QString info = reportchecks::run(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QLatin1String("(A4)")), qPrintable(info));

        const QString text = reportchecks::run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        for (const QString& line : shown)
            QVERIFY2(text.contains(line), qPrintable(line + " missing from:\n" + text));
        for (const QString& line : cut)
            QVERIFY2(!text.contains(line), qPrintable(line + " printed"));
        if (comment.isEmpty())
            QVERIFY(text.trimmed().isEmpty());

        // The whole picture, once, scaled into its place below the comment.
        QCOMPARE(pdfImages(pdf), QStringList{"900 x 400"});
        // Rendered at 72 dpi, one pixel is one PDF point, the unit of the positions computed
        // below.
        const QImage page = reportchecks::pageImage(pdf, 1, 72);
        QVERIFY(!page.isNull());
        // A second printer set up like the first gives the resolution and printable area printPage
        // worked with, without touching page.pdf.
        QPrinter probe(QPrinter::ScreenResolution);
        preparePdf(probe, dir.filePath("probe.pdf"));
        // Converts device units to points: at a resolution of 96 the factor is 72 / 96 = 0.75.
        const double toPoints = 72.0 / probe.resolution();
        const QRectF printable = probe.pageLayout().paintRect(QPageLayout::Point);
        // The picture's rectangle starts at (50, 570) and is 705 x 311 units, so its centre is at
        // (402.5, 725.5) units, which is (301.875, 544.125) points from the printable corner at
        // resolution 96.
        const QPointF pictureCentre(printable.left() + (50 + 705 / 2.0) * toPoints,
                                    printable.top() + (570 + 311 / 2.0) * toPoints);
        QVERIFY(near(page.pixel(pictureCentre.toPoint()), kPictureColour));
        // Nothing of the picture above its rectangle.
        const QPointF aboveTheCut(pictureCentre.x(), printable.top() + 560 * toPoints);
        // 560 units is 10 units above the rectangle's top at 570, so the picture colour there
        // would mean the picture spilled upward.
        QVERIFY(!near(page.pixel(aboveTheCut.toPoint()), kPictureColour));
    }

    // A printer that cannot start: the log line, no page, no box.
    void printerThatCannotStart()
    {
        QTemporaryDir dir;
        QPrinter printer(QPrinter::ScreenResolution);
        // The folder does not exist, so the PDF output cannot be opened and printPage must fail.
        preparePdf(printer, dir.filePath("no/such/folder/page.pdf"));
        LogCapture log;
        QVERIFY(!printPage(printer, QStringLiteral("comment"), windowPicture()));
        QVERIFY(log.contains(QStringLiteral("Ошибка открытия принтера!")));
        QVERIFY(boxes().shown.isEmpty());
    }

    // The print button asks the system print dialog; accepted, the page goes
    // to the printer chosen there; cancelled, nothing is printed. The dialog
    // stays open for another print.
    void printButtonThroughTheSystemDialog()
    {
        TempAppDir dir;
        dir.write("template.txt", "comment from the template");
        const QString pdf = dir.filePath("chosen.pdf");
        Print dialog;
        dialog.setPicture(windowPicture());

        LogCapture log;
        // The hook rejects the system print dialog once it appears, which is how a user's cancel
        // is simulated; hasActed then proves the dialog was shown.
        const ModalHook cancel = whenModal<QPrintDialog>([](QPrintDialog* chooser) { chooser->reject(); });
        dialog.findChild<QPushButton*>("pushButton_print")->click();
        QVERIFY(cancel.hasActed());
        QVERIFY(log.contains(QStringLiteral("PRINT clicked")));
        QVERIFY(!QFileInfo::exists(pdf));

        QPageSize::PageSizeId chosenSize = QPageSize::Letter;
        // Both start at values other than A4 portrait, so the comparisons below prove the dialog's
        // printer was set up that way and did not just keep the starting values.
        QPageLayout::Orientation chosenOrientation = QPageLayout::Landscape;
        const ModalHook choose = whenModal<QPrintDialog>([pdf, &chosenSize, &chosenOrientation](QPrintDialog* chooser) {
            chosenSize = chooser->printer()->pageLayout().pageSize().id();
            chosenOrientation = chooser->printer()->pageLayout().orientation();
            // Sending the chosen printer's output to a PDF file keeps the page off any real
            // printer and lets it be read back.
            chooser->printer()->setOutputFormat(QPrinter::PdfFormat);
            chooser->printer()->setOutputFileName(pdf);
            chooser->done(QDialog::Accepted);
        });
        dialog.findChild<QPushButton*>("pushButton_print")->click();
        QCOMPARE(chosenSize, QPageSize::A4);
        QCOMPARE(chosenOrientation, QPageLayout::Portrait);
        // QTRY_VERIFY processes events and retries until the file exists or its timeout runs out.
        QTRY_VERIFY(QFileInfo::exists(pdf));
        QVERIFY(reportchecks::run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
                    .contains(QLatin1String("comment from the template")));
        // The picture given with setPicture is printed whole, once, at its own 900 x 400 size.
        QCOMPARE(pdfImages(pdf), QStringList{"900 x 400"});
    }

    // File > Print: a picture of the window at (20, 155), 900 x 400, in a
    // modal dialog that goes when it closes.
    void mainWindowPrintCommand()
    {
        TempAppDir dir;
        dir.write("style.css", "");
        dir.write("template.txt", "window comment");
        // Besides style.css and template.txt, the main window needs the stand files to be built.
        dir.addStandFiles();
        MainWindow w;
        // Nothing changes on the screen between the two pictures.
        for (DevicePanel* p : std::initializer_list<DevicePanel*>{w.tnvdPanel(), w.cpfmPanel(), w.cptesterPanel()}) {
            p->exchangeTimer()->stop();
            p->disconnectTimer()->stop();
            p->linkCheckTimer()->stop();
        }
        w.show();
        // The window must be exposed before grab() returns painted content rather than an
        // unpainted area.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QPixmap handed;
        QString comment;
        // The hook copies the picture and the comment while the Print dialog is open, then rejects
        // it so its modal loop returns to the test.
        const ModalHook hook = whenModal<Print>([&handed, &comment](Print* dialog) {
            handed = dialog->picture();
            comment = dialog->comment();
            dialog->reject();
        });
        // The expected image is grabbed before the command runs, and the picture handed over must
        // equal it pixel for pixel.
        const QImage expected = w.grab(QRect(20, 155, 900, 400)).toImage();
        // File is the first action of the menu bar and Print is the third action of its menu;
        // separators would also count in these indexes.
        w.menuBar()->actions().at(0)->menu()->actions().at(2)->trigger();
        QCOMPARE(handed.size(), QSize(900, 400));
        QCOMPARE(handed.toImage(), expected);
        QCOMPARE(comment, QStringLiteral("window comment"));
        // topLevelWidgets also lists hidden windows, so this finds a Print dialog that was closed
        // but left behind.
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<Print*>(top));
    }
};

KORVANE_TEST_MAIN(TestPrint)
#include "tst_print.moc"
