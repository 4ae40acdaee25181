// The CP graph: the smoothing, the spread rule, the data file's exact bytes
// (also under a German locale), Stop, "Save to file", reopening, and the
// layout, through the real dialog in a temporary application folder.

#include "support/filesizelimit.h"
#include "support/testsupport.h"

#include "testplan/cpgraph.h"
#include "testplan/cpgraphcurve.h"

#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QDialogButtonBox>
#include <clocale>
#include <cstdio>
#include <qcustomplot.h>

using korvanetest::TempAppDir;

namespace {

// n evenly spaced values: sequence(250, 1000, 1) gives 1000 to 1249.
QVector<double> sequence(int n, double first, double increment)
{
    QVector<double> values;
    for (int i = 0; i < n; ++i)
        values << first + i * increment;
    return values;
}

// Clears first so that each feed is one whole curve, positioned from 1.
void feed(CPGraph& graph, const QVector<quint16>& samples)
{
    graph.clearSamples();
    for (quint16 sample : samples)
        graph.addSample(sample);
}

QPushButton* stopButton(CPGraph& graph)
{
    return graph.findChild<QPushButton*>(QStringLiteral("pushButton_stop"));
}

QPushButton* saveButton(CPGraph& graph)
{
    return graph.findChild<QPushButton*>(QStringLiteral("pushButton_save_to_file"));
}

QCustomPlot* plotOf(CPGraph& graph)
{
    return graph.findChild<QCustomPlot*>(QStringLiteral("plot"));
}

QString labelOf(CPGraph& graph)
{
    return graph.findChild<QLabel*>(QStringLiteral("label"))->text();
}

// Three samples scaled by 1080 / 250 = 4.32 per position, each line being the position, a comma,
// two spaces and the value, closed by "end".
const QByteArray kThreeSampleBlock = "4.32,  1200\n8.64,  1210\n12.96,  1205\nend\n";

} // namespace

class TestCPGraph : public QObject {
    Q_OBJECT
private slots:
    void smoothing_data()
    {
        QTest::addColumn<QVector<double>>("input");
        QTest::addColumn<QVector<double>>("expected");
        QTest::newRow("empty") << QVector<double>() << QVector<double>();
        QTest::newRow("one") << QVector<double>{5} << QVector<double>{5};
        QTest::newRow("three are left alone") << QVector<double>{1200, 1210, 1205}
                                              << QVector<double>{1200, 1210, 1205};
        // Each value from y[2] to y[n-2] becomes the mean of itself and the two before it, which
        // are already smoothed: with four values only y[2] = (3 + 6 + 12) / 3 = 7, and the last
        // value is never changed.
        QTest::newRow("four: only y[2]") << QVector<double>{3, 6, 12, 30}
                                         << QVector<double>{3, 6, 7, 30};
        // y[3] averages the already smoothed y[2]: (6 + 6 + 12) / 3, not
        // (6 + 9 + 12) / 3; y[4] then (6 + 8 + 15) / 3.
        QTest::newRow("six feed back") << QVector<double>{3, 6, 9, 12, 15, 18}
                                       << QVector<double>{3, 6, 6, 8, 29.0 / 3, 18};
    }
    void smoothing()
    {
        QFETCH(QVector<double>, input);
        QFETCH(QVector<double>, expected);
        cpgraph::smoothForward(input);
        QCOMPARE(input, expected);
    }

    void samplesArePositionedFromOne()
    {
        TempAppDir app;
        CPGraph graph;
        // Before a draw, positions count from 1 and values are the raw samples.
        feed(graph, {7, 8, 9});
        QCOMPARE(graph.positions(), (QVector<double>{1, 2, 3}));
        QCOMPARE(graph.values(), (QVector<double>{7, 8, 9}));
        graph.clearSamples();
        // The largest quint16 is kept as it is.
        graph.addSample(65535);
        QCOMPARE(graph.positions(), QVector<double>{1});
        QCOMPARE(graph.values(), QVector<double>{65535});
    }

    void aFullCurveSpansTheAxis()
    {
        TempAppDir app;
        CPGraph graph;
        graph.clearSamples();
        for (int i = 0; i < 250; ++i)
            graph.addSample(quint16(1000 + i));
        // Drawing scales positions by 1080 / 250, so a 250-sample curve runs from 4.32 to 1080,
        // the axis's last labelled tick.
        graph.draw();
        QCOMPARE(graph.positions().first(), 4.32);
        QCOMPARE(graph.positions().last(), 1080.0);
        QCOMPARE(plotOf(graph)->graphCount(), 1);
        QCOMPARE(plotOf(graph)->graph(0)->data()->size(), 250);
    }

    void threeSamplesWriteTheirBlock()
    {
        TempAppDir app;
        CPGraph graph;
        feed(graph, {1200, 1210, 1205});
        // Each draw appends the curve's block to CP_GRAPH.csv in the application folder, scaled by
        // 4.32 even for three samples.
        graph.draw();
        QCOMPARE(app.read(QStringLiteral("CP_GRAPH.csv")), kThreeSampleBlock);
        QCOMPARE(cpgraph::dataFilePath(), app.filePath(QStringLiteral("CP_GRAPH.csv")));
    }

    void anEmptyCurveWritesEndAlone()
    {
        TempAppDir app;
        CPGraph graph;
        QCustomPlot* plot = plotOf(graph);
        // A known range shows that an empty curve leaves the pressure axis alone.
        plot->yAxis->setRange(3, 4);
        graph.clearSamples();
        graph.draw();
        QCOMPARE(app.read(QStringLiteral("CP_GRAPH.csv")), QByteArray("end\n"));
        QCOMPARE(labelOf(graph), QStringLiteral("MAX - MIN = 0"));
        QCOMPARE(plot->yAxis->range(), QCPRange(3, 4));
        QCOMPARE(plot->graphCount(), 1);
        QCOMPARE(plot->graph(0)->data()->size(), 0);
    }

    void numbersAreWrittenAsTheCLibraryDoes_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0";
        // Six significant digits, as printf's %g gives, with trailing zeros dropped and an
        // exponent for large or small figures.
        QTest::newRow("six digits") << 123.4567 << "123.457";
        QTest::newRow("scaled position") << 12.96 << "12.96";
        QTest::newRow("whole") << 1080.0 << "1080";
        QTest::newRow("smoothed") << 3703.0 / 3 << "1234.33";
        QTest::newRow("large") << 1234567.0 << "1.23457e+06";
        QTest::newRow("small") << 0.00001 << "1e-05";
    }
    void numbersAreWrittenAsTheCLibraryDoes()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(cpgraph::formatNumber(value), text);
    }

    void aGermanLocaleStillWritesDecimalPoints()
    {
        TempAppDir app;
        // Skipped rather than failed, since a machine may lack both the locale and localedef.
        if (!useGermanNumbers())
            QSKIP("no German locale can be made on this machine");
        // Checks that both the C library and Qt's default really write a decimal comma, so the
        // file check below proves something.
        char probe[16];
        std::snprintf(probe, sizeof probe, "%g", 1.5);
        const QString cLibrary = QString::fromLatin1(probe);
        const QString qtDefault = QLocale().toString(1.5);
        // Restored before the compares, since a failing QCOMPARE returns at once and would leave
        // German numbers for the other tests.
        restoreNumbers();
        QCOMPARE(cLibrary, QStringLiteral("1,5"));   // the locale really took
        QCOMPARE(qtDefault, QStringLiteral("1,5"));

        useGermanNumbers();
        CPGraph graph;
        feed(graph, {1200, 1210, 1205, 1207});
        graph.draw();
        const QString label = labelOf(graph);
        // Read the label first, then restore before comparing, for the same reason.
        restoreNumbers();
        QCOMPARE(app.read(QStringLiteral("CP_GRAPH.csv")),
                 QByteArray("4.32,  1200\n8.64,  1210\n12.96,  1205\n17.28,  1207\nend\n"));
        QCOMPARE(label, QStringLiteral("MAX - MIN = 0"));
        // Four samples are too few for a spread, so the label shows 0; a spread formatted directly
        // still uses a decimal point.
        QCOMPARE(cpgraph::spreadLabel({true, 1000, 1123.4567}), QStringLiteral("MAX - MIN = 123.457"));
    }

    void stopFreezesTheCurve()
    {
        TempAppDir app;
        CPGraph graph;
        feed(graph, {3, 6, 9, 12, 15, 18});
        graph.draw();
        const QVector<double> positions = graph.positions();
        const QVector<double> values = graph.values();
        // The block the frozen curve writes, computed from the values as they stand after one
        // draw.
        const QByteArray block = cpgraph::curveBlock(positions, values);

        // Checking Stop freezes the curve and empties the file, so the two draws below leave
        // exactly two blocks.
        stopButton(graph)->click();
        QVERIFY(stopButton(graph)->isChecked());
        // Samples fed while stopped change neither positions nor values.
        feed(graph, {100, 200, 300});
        QCOMPARE(graph.positions(), positions);
        QCOMPARE(graph.values(), values);

        // Each draw repeats the frozen curve as it stands, neither smoothed
        // nor scaled again, and the click on Stop restarted the file.
        graph.draw();
        // A second draw writes the same block again without smoothing or scaling twice.
        graph.draw();
        QCOMPARE(graph.positions(), positions);
        QCOMPARE(graph.values(), values);
        QCOMPARE(app.read(QStringLiteral("CP_GRAPH.csv")), block + block);

        // Unchecking Stop empties the file again, before any new curve is drawn.
        stopButton(graph)->click();
        QVERIFY(!stopButton(graph)->isChecked());
        QCOMPARE(app.read(QStringLiteral("CP_GRAPH.csv")), QByteArray());
        feed(graph, {1200, 1210, 1205});
        graph.draw();
        QCOMPARE(app.read(QStringLiteral("CP_GRAPH.csv")), kThreeSampleBlock);
    }

    void savingOffAndOnStartsAtTheFirstByte()
    {
        TempAppDir app;
        CPGraph graph;
        for (int i = 0; i < 3; ++i) {
            // Three curves of 30 samples, each appended as its own block.
            feed(graph, sequenceOfSamples(30, 1000));
            graph.draw();
        }
        const QByteArray threeBlocks = app.read(QStringLiteral("CP_GRAPH.csv"));
        QCOMPARE(threeBlocks.count("end\n"), 3);

        // Unchecking "Save to file" closes the file, and the draw below adds nothing to it.
        saveButton(graph)->click();
        QVERIFY(!graph.savingToFile());
        QVERIFY(!graph.dataFileOpen());
        feed(graph, {1, 2, 3});
        graph.draw();
        QCOMPARE(app.read(QStringLiteral("CP_GRAPH.csv")), threeBlocks);

        // Checking it again reopens the file from its first byte, so only the next block remains.
        saveButton(graph)->click();
        QVERIFY(graph.savingToFile());
        feed(graph, {1200, 1210, 1205});
        graph.draw();
        QCOMPARE(app.read(QStringLiteral("CP_GRAPH.csv")), kThreeSampleBlock);
    }

    void anOldFileIsEmptiedWhenTheDialogIsBuilt()
    {
        TempAppDir app;
        // Twenty blocks left by an earlier run; building the dialog empties them.
        app.write(QStringLiteral("CP_GRAPH.csv"), QByteArray("1,  2\n3,  4\nend\n").repeated(20));
        CPGraph graph;
        QCOMPARE(app.read(QStringLiteral("CP_GRAPH.csv")), QByteArray());
    }

    // Closing the dialog closes the file; showing it again starts the file
    // afresh, so the report reads this showing's curves.
    void eachShowingStartsTheFileAfresh()
    {
        TempAppDir app;
        CPGraph graph;
        graph.show();
        feed(graph, sequenceOfSamples(25, 2000));
        graph.draw();
        graph.draw();
        // OK hides the dialog and closes the file, so the draw below does not add a third block.
        graph.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QVERIFY(!graph.isVisible());
        QVERIFY(!graph.dataFileOpen());
        feed(graph, {1, 2, 3});
        graph.draw();
        QCOMPARE(app.read(QStringLiteral("CP_GRAPH.csv")).count("end\n"), 2);

        // Showing the dialog again reopens the file empty.
        graph.show();
        QVERIFY(graph.dataFileOpen());
        QCOMPARE(app.read(QStringLiteral("CP_GRAPH.csv")), QByteArray());
        feed(graph, {1200, 1210, 1205});
        graph.draw();
        QCOMPARE(app.read(QStringLiteral("CP_GRAPH.csv")), kThreeSampleBlock);
        // Cancel closes the file just as OK does.
        graph.reject();
        QVERIFY(!graph.dataFileOpen());

        // With saving off, a new showing leaves the file alone.
        saveButton(graph)->click();
        // With saving switched off beforehand, showing the dialog leaves the file closed and its
        // contents as they were.
        graph.show();
        QVERIFY(!graph.dataFileOpen());
        QCOMPARE(app.read(QStringLiteral("CP_GRAPH.csv")), kThreeSampleBlock);
    }

    void anUnwritableFileOnlyStopsTheFile()
    {
        TempAppDir app;
        // A folder with the file's name makes opening it fail.
        QVERIFY(QDir(app.path()).mkdir(QStringLiteral("CP_GRAPH.csv")));
        // Emptied so the check below proves that no message box came from the failed open.
        korvanetest::boxes().clear();
        CPGraph graph;
        QVERIFY(!graph.dataFileOpen());
        // 21 samples, enough for a spread, still plot in full without a file.
        feed(graph, sequenceOfSamples(21, 500));
        graph.draw();
        QCOMPARE(plotOf(graph)->graph(0)->data()->size(), 21);
        QVERIFY(korvanetest::boxes().shown.isEmpty());
    }

    // A disk that fills up while curves are saved: the file keeps the blocks
    // it took whole, never a part of one, the operator is told once, and the
    // curves that follow are plotted but not saved until saving is switched
    // off and on.
    void aFullDiskKeepsWholeBlocksAndTellsOnce()
    {
        TempAppDir app;
        CPGraph graph;
        const QVector<quint16> curve = sequenceOfSamples(250, 1000);
        feed(graph, curve);
        graph.draw();
        const QByteArray firstBlock = app.read(QStringLiteral("CP_GRAPH.csv"));
        QCOMPARE(firstBlock.count("end\n"), 1);
        {
            // Room for the first curve and half of the next.
            const korvanetest::FileSizeLimit full(rlim_t(firstBlock.size() * 3 / 2));
            // Three more curves against a limit of one and a half blocks: the first cannot fit
            // whole and the next two come after the file has closed.
            for (int i = 0; i < 3; ++i) {
                feed(graph, curve);
                graph.draw();
            }
        }
        // Only the block written before the limit remains; no part of a second one.
        QCOMPARE(app.read(QStringLiteral("CP_GRAPH.csv")), firstBlock);
        QCOMPARE(plotOf(graph)->graph(0)->data()->size(), 250);
        // One message for all three failed curves.
        QCOMPARE(korvanetest::boxes().shown.size(), 1);
        const MessageRequest& box = korvanetest::boxes().shown.first().request;
        QCOMPARE(box.title, QStringLiteral("CPTesterGraph"));
        QVERIFY2(box.text.startsWith(QStringLiteral("Cannot write ")
                                     + QDir::toNativeSeparators(app.filePath(QStringLiteral("CP_GRAPH.csv"))) + ": "),
                 qPrintable(box.text));
        QVERIFY(!graph.dataFileOpen());

        // Off and on reopens the file from its first byte, and the write that follows shows no new
        // message.
        saveButton(graph)->click();
        saveButton(graph)->click();
        feed(graph, {1200, 1210, 1205});
        graph.draw();
        QCOMPARE(app.read(QStringLiteral("CP_GRAPH.csv")), kThreeSampleBlock);
        QCOMPARE(korvanetest::boxes().shown.size(), 1);
    }

    void spreadRule_data()
    {
        QTest::addColumn<QVector<double>>("values");
        QTest::addColumn<bool>("fitsAxis");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QVector<double> twentyOne(21, 0);
        for (int i = 1; i <= 9; ++i)
            twentyOne[i] = 9999;   // start transient: left out
        // y[0] = 100 and y[10] = 150, with y[1..9] at 9999 and y[11..20] at 0.
        twentyOne[0] = 100;
        twentyOne[10] = 150;
        QVector<double> twenty = twentyOne.mid(0, 20);
        QVector<double> twentyTwo = twentyOne;
        // Inserting 40 at y[11] makes 22 values, so y[11] now counts while the zeros shift further
        // into the last ten, which are left out.
        twentyTwo.insert(11, 40);
        QTest::newRow("none") << QVector<double>() << false << 0.0 << 0.0;
        QTest::newRow("one") << QVector<double>{7} << false << 7.0 << 7.0;
        // Only y[0] and y[10] to y[n-11] count, and fewer than 21 values fit no axis, with min and
        // max both y[0] (0 with none).
        QTest::newRow("20: no range") << twenty << false << 100.0 << 100.0;
        QTest::newRow("21: y[0] and y[10] only") << twentyOne << true << 100.0 << 150.0;
        QTest::newRow("22: y[0], y[10], y[11]") << twentyTwo << true << 40.0 << 150.0;
        // 1000 to 1249 counts y[0] = 1000 and y[10..239], so the max is 1239.
        QTest::newRow("rising 250") << sequence(250, 1000, 1) << true << 1000.0 << 1239.0;
    }
    void spreadRule()
    {
        QFETCH(QVector<double>, values);
        QFETCH(bool, fitsAxis);
        QFETCH(double, min);
        QFETCH(double, max);
        const cpgraph::CurveSpread spread = cpgraph::curveSpread(values);
        QCOMPARE(spread.fitsAxis, fitsAxis);
        QCOMPARE(spread.min, min);
        QCOMPARE(spread.max, max);
    }

    void theSpreadSetsThePressureAxisAndTheLabel_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<bool>("rangeChanges");
        QTest::newRow("20 samples") << 20 << false;
        QTest::newRow("21 samples") << 21 << true;
        QTest::newRow("250 samples") << 250 << true;
    }
    void theSpreadSetsThePressureAxisAndTheLabel()
    {
        QFETCH(int, samples);
        QFETCH(bool, rangeChanges);
        TempAppDir app;
        CPGraph graph;
        QCustomPlot* plot = plotOf(graph);
        // A known range shows whether the draw changed it.
        plot->yAxis->setRange(1, 2);
        feed(graph, sequenceOfSamples(samples, 1000));
        graph.draw();
        const cpgraph::CurveSpread spread = cpgraph::curveSpread(graph.values());
        if (rangeChanges) {
            // With 21 samples or more the axis runs from 0.89 of the min to 1.11 of the max.
            QCOMPARE(plot->yAxis->range().lower, spread.min * 0.89);
            QCOMPARE(plot->yAxis->range().upper, spread.max * 1.11);
            QVERIFY(spread.spread() > 0);
            QCOMPARE(labelOf(graph), QStringLiteral("MAX - MIN = ") + cpgraph::formatNumber(spread.spread()));
            // The whole value shows, whatever the platform's font.
            const QLabel* label = graph.findChild<QLabel*>(QStringLiteral("label"));
            QVERIFY(label->width() >= label->sizeHint().width());
        } else {
            // Too few samples leave the axis as it was and the label at 0.
            QCOMPARE(plot->yAxis->range(), QCPRange(1, 2));
            QCOMPARE(labelOf(graph), QStringLiteral("MAX - MIN = 0"));
        }
    }

    void theFormAsBuilt()
    {
        TempAppDir app;
        CPGraph graph;
        QCOMPARE(graph.windowTitle(), QStringLiteral("CPTesterGraph"));
        QCOMPARE(graph.size(), QSize(665, 568));
        QCOMPARE(labelOf(graph), QStringLiteral("TextLabel"));
        QVERIFY(saveButton(graph)->isChecked());
        QVERIFY(!stopButton(graph)->isChecked());
        QVERIFY(graph.savingToFile());
        QVERIFY(graph.dataFileOpen());

        QCPAxis* positionAxis = plotOf(graph)->xAxis;
        // The position axis runs to 1260, with text ticks every 360 up to 1080, the end of a
        // scaled curve.
        QCOMPARE(positionAxis->range(), QCPRange(0, 1260));
        auto ticker = positionAxis->ticker().dynamicCast<QCPAxisTickerText>();
        QVERIFY(ticker);
        QCOMPARE(ticker->ticks().keys(), (QList<double>{0, 360, 720, 1080}));
        QCOMPARE(ticker->subTickCount(), 5);
        QCOMPARE(positionAxis->tickLengthIn(), 431);
        QCOMPARE(positionAxis->tickLengthOut(), 2);
        QCOMPARE(positionAxis->tickPen().style(), Qt::DashLine);
        QCOMPARE(positionAxis->tickPen().width(), 2);
        QCOMPARE(positionAxis->subTickPen().color(), QColor(Qt::black));

        // The axis labels and the pen are checked after a draw.
        feed(graph, {1, 2, 3});
        graph.draw();
        QCOMPARE(positionAxis->label(), QStringLiteral("Step"));
        QCOMPARE(plotOf(graph)->yAxis->label(), QStringLiteral("Press"));
        const QPen pen = plotOf(graph)->graph(0)->pen();
        QCOMPARE(pen.color(), QColor(Qt::red));
        QCOMPARE(pen.width(), 3);
        QCOMPARE(pen.capStyle(), Qt::RoundCap);
    }

    void layout_data()
    {
        QTest::addColumn<QSize>("dialog");
        QTest::addColumn<QRect>("plot");
        QTest::addColumn<QPoint>("title");
        QTest::addColumn<QPoint>("stop");
        QTest::addColumn<QPoint>("box");
        // Every expected figure fits one pattern, cut toward zero: the plot at width / 20, height
        // / 10, 9/10 of the width and 8/10 of the height, the title at width / 2 - 30, Stop at
        // width / 2 - 20 and height - 60, the button box at height - 30.
        QTest::newRow("the panel's 700 x 600") << QSize(700, 600) << QRect(35, 60, 630, 480) << QPoint(320, 2)
                                               << QPoint(330, 540) << QPoint(330, 570);
        // 999 x 777 gives 49, 77, 899, 621; 469; 479, 717; 479, 747.
        QTest::newRow("odd sizes cut toward zero") << QSize(999, 777) << QRect(49, 77, 899, 621)
                                                   << QPoint(469, 2) << QPoint(479, 717) << QPoint(479, 747);
    }
    void layout()
    {
        QFETCH(QSize, dialog);
        QFETCH(QRect, plot);
        QFETCH(QPoint, title);
        QFETCH(QPoint, stop);
        QFETCH(QPoint, box);
        const cpgraph::Layout layout = cpgraph::layoutFor(dialog);
        QCOMPARE(layout.plot, plot);
        QCOMPARE(layout.pressureTitle, title);
        QCOMPARE(layout.stopButton, stop);
        QCOMPARE(layout.buttonBox, box);

        TempAppDir app;
        CPGraph graph;
        graph.resize(dialog);
        graph.show();
        // The geometry is applied once the dialog is resized and shown, so this waits for it.
        QTRY_COMPARE(plotOf(graph)->geometry(), plot);
        QCOMPARE(stopButton(graph)->pos(), stop);
        QCOMPARE(graph.findChild<QDialogButtonBox*>()->pos(), box);
        QCOMPARE(graph.findChild<QLabel*>(QStringLiteral("label_press"))->pos(), title);
        // The save button and the spread label stay at the same place whatever the size.
        QCOMPARE(saveButton(graph)->pos(), QPoint(540, 540));
        QCOMPARE(graph.findChild<QLabel*>(QStringLiteral("label"))->pos(), QPoint(50, 530));
    }

private:
    // Samples between first and first + 100 in a scrambled order; since 37 and 101 share no
    // factor, the first 101 samples are all different.
    static QVector<quint16> sequenceOfSamples(int n, int first)
    {
        QVector<quint16> samples;
        for (int i = 0; i < n; ++i)
            samples << quint16(first + (i * 37) % 101);
        return samples;
    }

    // Switches Qt's default locale and the C library's numbers to German,
    // making the German locale in a temporary folder when the machine has
    // none compiled.
    bool useGermanNumbers()
    {
        // Saved so restoreNumbers can put the previous Qt default back.
        m_savedLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The machine's own German locale, when it has one, needs nothing built.
        if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
            return true;
        // The locale is built only once per test object and reused by later calls.
        if (!m_locales) {
            m_locales.reset(new QTemporaryDir);
            // Compiles the German locale into the temporary folder.
            QProcess::execute(QStringLiteral("localedef"),
                              {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                               QStringLiteral("UTF-8"), m_locales->filePath(QStringLiteral("de_DE.UTF-8"))});
            // Tells the C library to look for locales in that folder before the second try.
            qputenv("LOCPATH", m_locales->path().toLocal8Bit());
        }
        return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    }
    void restoreNumbers()
    {
        // Puts the C library's numbers back to "C".
        std::setlocale(LC_NUMERIC, "C");
        QLocale::setDefault(m_savedLocale);
    }

    // The Qt default locale from before the switch.
    QLocale m_savedLocale;
    // Folder holding the locale built by localedef, kept for the object's lifetime so later
    // switches can reuse it.
    std::unique_ptr<QTemporaryDir> m_locales;
};

KORVANE_TEST_MAIN(TestCPGraph)
#include "tst_cpgraph.moc"
