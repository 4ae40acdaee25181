// The flow meter panel as the operator sees it, polling the simulated
// meter: its form and texts, the readings, averages, flow signals and graph,
// the calibration command with its dialog, what the panel keeps in
// "./config.ini", and the FLOW METER command of the main window.

#include "cpfmfixtures.h"
#include "panels/panelchecks.h"
#include "support/simstand.h"
#include "support/testsupport.h"

#include "app/mainwindow.h"
#include "cpfm/cpfm.h"
#include "cpfm/cpfmsettings.h"
#include "link/deviceconfig.h"
#include "tnvd/tnvd.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSpinBox>
#include <QToolButton>
#include <cmath>
#include <qcustomplot.h>

using namespace korvanetest;
using namespace cpfmtest;
using namespace panelcheck;

using MeterInputs = QMap<QString, double>;

namespace {

// Exchange timer interval used by makePanel. 600000 ms is ten minutes, so the timer stays idle for
// the length of a test and every exchange comes from an explicit tick.
constexpr int kNoTicks = 600000;

// Runs one poll of the meter synchronously by invoking the panel's RxTxHandler slot by name
// through the meta-object system. QVERIFY fails the test if the panel has no such invokable
// member.
void tick(CPFm& fm)
{
    QVERIFY(QMetaObject::invokeMethod(&fm, "RxTxHandler", Qt::DirectConnection));
}

// The object of that name in the panel's own window: the calibration
// dialog it owns has objects of the same names.
template <class T>
T* own(const QWidget& w, const QString& name)
{
    // Walks every descendant with that name and keeps the first whose top-level window is the
    // panel's own. A name found only in the dialog leaves the loop with nothing, and the function
    // returns null.
    for (T* child : w.findChildren<T*>(name))
        if (child->window() == w.window())
            return child;
    return nullptr;
}

QString text(const CPFm& fm, const char* label)
{
    const QLabel* l = own<QLabel>(fm, label);
    // A missing label gives a text such as "<no fl1_flow_in>" instead of a crash, so a failing
    // QCOMPARE names the label that was not found.
    return l ? l->text() : QStringLiteral("<no %1>").arg(label);
}

QCustomPlot* plotOf(const CPFm& fm)
{
    // Looks the graph up by object name only. Unlike own, this takes the first match anywhere
    // below the panel.
    return fm.findChild<QCustomPlot*>("widget");
}

// The ten value labels in the order readings expects them: flow 1's L/h reading, L/h average,
// temperature, L/min reading and L/min average, then the same five for flow 2.
const char* const kValueLabels[] = {"fl1_flow_in", "fl1_middleflow_in", "fl1_temperat_in", "fl1_flow_in_2",
                                    "fl1_middleflow_in_2", "fl2_flow_in", "fl2_middleflow_in", "fl2_temperat_in",
                                    "fl2_flow_in_2", "fl2_middleflow_in_2"};

// Object name with its English, Russian and Italian texts, indexed by the language code given to
// setLanguage (0, 1, 2). These are the texts setLanguage puts in, not the form's own.
const Caption kCaptions[] = {
    {"label", {"Flow [L/h]:", "Поток [л/ч]:", "Flusso [L/h]:"}},
    {"label_4", {"Flow [L/h]:", "Поток [л/ч]:", "Flusso [L/h]:"}},
    {"label_2", {"Avg Flow [L/h]:", "Ср. поток [л/ч]:", "Portata media [L/h]:"}},
    {"label_5", {"Avg Flow [L/h]:", "Ср. поток [л/ч]:", "Portata media [L/h]:"}},
    {"label_8", {"Flow [L/min]:", "Поток [л/мин]:", "Flusso [L/min]:"}},
    {"label_10", {"Flow [L/min]:", "Поток [л/мин]:", "Flusso [L/min]:"}},
    {"label_7", {"Avg Flow [L/min]:", "Ср. поток [л/мин]:", "Portata media\n[L/min]:"}},
    {"label_9", {"Avg Flow [L/min]:", "Ср. поток [л/мин]:", "Portata media\n[L/min]:"}},
    {"label_3", {"Temperature [C]:", "Температура [C]:", "Temperatura [C]:"}},
    {"label_6", {"Temperature [C]:", "Температура [C]:", "Temperatura [C]:"}},
    {"fl1_resetButton", {"Reset AVG flow", "Сброс среднего значения", "Ripristina il flusso medio"}},
    {"fl2_resetButton", {"Reset AVG flow", "Сброс среднего значения", "Ripristina il flusso medio"}},
};

// What the meter keeps: a word of its own everywhere, three of them outside
// what the dialog's boxes can show.
CPFmCalibration meterWords()
{
    // Zero-initialised, so any word the loop skipped would read as zero.
    CPFmCalibration words{};
    // The base pattern gives each word a distinct value. For example, word 3 is 2000 + 37 * 3 =
    // 2111 and word 11 is 2407.
    for (int i = 0; i < 13; ++i)
        words[size_t(i)] = uint16_t(2000 + 37 * i);
    words[1] = 65000;   // above every box
    words[6] = 0;       // below point 2's box
    words[12] = 1;      // below the switch-over box
    return words;
}

// Decodes the thirteen calibration words of one report sent to the meter. Each word is two bytes,
// low byte first, starting at byte 5: word 0 is bytes 5 and 6, word 12 bytes 29 and 30, so the
// report must hold at least 31 bytes.
CPFmCalibration requestWords(const QByteArray& report)
{
    CPFmCalibration words{};
    const auto* b = reinterpret_cast<const uint8_t*>(report.constData());
    for (int i = 0; i < 13; ++i)
        words[size_t(i)] = uint16_t(b[5 + 2 * i] | b[6 + 2 * i] << 8);
    return words;
}

int requestCommand(const QByteArray& report)
{
    // The command is a little-endian 16-bit value in bytes 3 and 4. For example, bytes 0x01, 0x00
    // give 1, the write command the calibration tests look for; 0 is the idle request.
    return uint8_t(report.at(3)) | uint8_t(report.at(4)) << 8;
}

} // namespace

// Each test builds its own panel against a simulated stand in a fresh temporary application
// directory. init and cleanup rebuild and tear down that state around every test function and
// every data row, so nothing read or saved carries over.
class TestCPFmPanel : public QObject {
    Q_OBJECT

    std::unique_ptr<TempAppDir> dir;
    // Simulated hardware the panel talks to. Its inputs are set per board by name through
    // setInput, and what the panel sends is kept as reports per board.
    std::unique_ptr<SimStand> stand;
    // Stand id of the plugged meter: -1 until init plugs one, and reassigned when a test replugs
    // the meter.
    int board = -1;

    // Panels made here never poll by themselves. The long interval leaves every exchange to tick,
    // so each reading count in the tests is exact.
    std::unique_ptr<CPFm> makePanel()
    {
        auto fm = std::make_unique<CPFm>();
        fm->exchangeTimer()->setInterval(kNoTicks);
        return fm;
    }

    void setMeter(const MeterInputs& inputs)
    {
        // Pushes each named input to the meter board. QMap iterates by key, so inputs are set in
        // alphabetical order, not in the order written; any name the stand rejects fails the test.
        for (auto it = inputs.begin(); it != inputs.end(); ++it)
            QVERIFY(stand->setInput(board, it.key().toLatin1().constData(), it.value()));
    }

    void setStoredWords(const CPFmCalibration& words)
    {
        // The meter's stored calibration is set through inputs "stored0" to "stored12", one per
        // word.
        for (int i = 0; i < 13; ++i)
            QVERIFY(stand->setInput(board, ("stored" + QByteArray::number(i)).constData(), words[size_t(i)]));
    }

    CPFmCalibration storedWords()
    {
        CPFmCalibration words{};
        for (int i = 0; i < 13; ++i)
            words[size_t(i)] = uint16_t(stand->value(board, ("stored" + QByteArray::number(i)).constData()).value_or(-1));
        return words;
    }

    CPFmCalibration configWords()
    {
        // Reads what the panel saved to "./config.ini" in the temporary directory, group CPFM, one
        // key per word as cpfmWordRule names it.
        QSettings ini(dir->filePath("config.ini"), QSettings::IniFormat);
        CPFmCalibration words{};
        for (int i = 0; i < 13; ++i)
            words[size_t(i)] = uint16_t(ini.value(QStringLiteral("CPFM/") + cpfmWordRule(i).key, -1).toInt());
        return words;
    }

private slots:
    void init()
    {
        // Device config, reconnect pause and recorded message boxes are shared beyond one test, so
        // each test starts them afresh.
        sharedDeviceConfig() = DeviceConfig{};
        DevicePanel::setReconnectPauseMs(0);
        boxes().clear();
        dir = std::make_unique<TempAppDir>();
        // The stand is built on the temporary directory, which is why cleanup resets the stand
        // before the directory.
        stand = std::make_unique<SimStand>(*dir);
        QVERIFY2(stand->isValid(), qPrintable(stand->errorString()));
        // Plugged with the panel's own vendor and product ids, so the panel's connect finds this
        // board.
        board = stand->plug(CPFm::vendorId, CPFm::productId);
        QVERIFY(board > 0);
        // Noise off, so every reading equals the input set and the expected texts can be exact.
        QVERIFY(stand->setInput(board, "noise", 0));
    }

    void cleanup()
    {
        // Boxes are cleared first, then the stand, then the directory it was built on.
        boxes().clear();
        stand.reset();
        dir.reset();
    }

    // ---- the form --------------------------------------------------------------

    void formObjects_data()
    {
        // One row per form object: its class, the frame it must sit under, and its text as the
        // form builds it.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("parentName");   // the frame it sits in
        QTest::addColumn<QString>("formText");     // "-" for none

        auto row = [](const char* name, const char* cls, const char* parent, const char* formText) {
            // Each row is named after its object, so a failure names it.
            QTest::newRow(name) << name << cls << parent << QString::fromUtf8(formText);
        };
        row("buttConnect_2", "QToolButton", "CPFm", "Test Bench");
        row("buttConnect_3", "QToolButton", "CPFm", "CP Tester");
        row("buttConnect", "QToolButton", "CPFm", "Flow Meter");
        row("label_14", "QLabel", "CPFm", "");
        row("frame_flows", "QFrame", "CPFm", "-");
        row("widget", "QCustomPlot", "CPFm", "-");
        row("frame_flow1", "QFrame", "frame_flows", "-");
        row("frame_flow2", "QFrame", "frame_flows", "-");
        row("label_flow1", "QLabel", "frame_flow1", "-");
        row("label_flow2", "QLabel", "frame_flow2", "-");
        row("frame_angle_5", "QFrame", "frame_flow1", "-");
        row("frame_angle_6", "QFrame", "frame_flow2", "-");
        row("fl1_resetButton", "QPushButton", "frame_flow1", "Сброс среднего значения");
        row("fl2_resetButton", "QPushButton", "frame_flow2", "Сброс среднего значения");
        // Captions as the form builds them, in Russian. Two of the averages differ from the
        // Russian texts in kCaptions, which hold what setLanguage puts in.
        const char* captions[5] = {"Поток [л/ч]:", "Сред поток [л/ч]:", "Температура [C]:", "Поток [л/мин]:",
                                   "Ср поток [л/мин]:"};
        const char* rows1[5][2] = {{"label", "fl1_flow_in"},
                                   {"label_2", "fl1_middleflow_in"},
                                   {"label_3", "fl1_temperat_in"},
                                   {"label_8", "fl1_flow_in_2"},
                                   {"label_7", "fl1_middleflow_in_2"}};
        const char* rows2[5][2] = {{"label_4", "fl2_flow_in"},
                                   {"label_5", "fl2_middleflow_in"},
                                   {"label_6", "fl2_temperat_in"},
                                   {"label_10", "fl2_flow_in_2"},
                                   {"label_9", "fl2_middleflow_in_2"}};
        // Each of the five rows gives a caption and a value label for both flows. Value labels
        // read "----" until a reading arrives.
        for (int i = 0; i < 5; ++i) {
            row(rows1[i][0], "QLabel", "frame_angle_5", captions[i]);
            row(rows1[i][1], "QLabel", "frame_angle_5", "----");
            row(rows2[i][0], "QLabel", "frame_angle_6", captions[i]);
            row(rows2[i][1], "QLabel", "frame_angle_6", "----");
        }
        for (const char* line : {"line", "line_2", "line_5", "line_6"})
            row(line, "QFrame", "frame_angle_5", "-");
        for (const char* line : {"line_3", "line_4", "line_7", "line_8"})
            row(line, "QFrame", "frame_angle_6", "-");
    }
    void formObjects()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QString, parentName);
        QFETCH(QString, formText);
        // Unplugged, so the panel reads nothing and every text is the form's own.
        stand->unplug(board);   // the form as built, nothing read into it
        CPFm fm;
        // The dialog has objects with the same names, so the lookup is confined to the panel's
        // window.
        QWidget* w = own<QWidget>(fm, name);
        QVERIFY(w);
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), className);
        QWidget* frame = parentName == "CPFm" ? static_cast<QWidget*>(&fm) : own<QWidget>(fm, parentName);
        QVERIFY(frame);
        // The frame may be the direct parent or any ancestor, so layout widgets between them do
        // not fail the check.
        QVERIFY(frame == w->parentWidget() || frame->isAncestorOf(w));
        if (formText == "-")
            return;
        // Every object with a text other than "-" is a label or a button, so the cast to
        // QAbstractButton only meets buttons.
        if (auto* label = qobject_cast<QLabel*>(w))
            QCOMPARE(label->text(), formText);
        else
            QCOMPARE(qobject_cast<QAbstractButton*>(w)->text(), formText);
        // The captions are a point smaller than the values: the Italian ones
        // fit beside them so.
        if (parentName.startsWith("frame_angle"))
            QVERIFY(w->font().bold() && w->font().pointSize() == (name.startsWith("label") ? 9 : 10));
    }

    void formLook()
    {
        stand->unplug(board);
        CPFm fm;
        QCOMPARE(fm.objectName(), QStringLiteral("CPFm"));
        QCOMPARE(fm.windowTitle(), QStringLiteral("Form"));
        QCOMPARE(fm.size(), QSize(1304, 613));
        // label_14 exists with an empty text but stays hidden.
        QVERIFY(fm.findChild<QLabel*>("label_14")->isHidden());
        QCOMPARE(fm.findChild<QFrame*>("frame_flows")->minimumSize(), QSize(438, 471));
        QCOMPARE(plotOf(fm)->minimumWidth(), 447);
        for (const char* name : {"buttConnect_2", "buttConnect_3", "buttConnect"}) {
            auto* b = fm.findChild<QToolButton*>(name);
            // The three link buttons are checkable and start unchecked, whatever the meter's
            // state.
            QVERIFY(b->isCheckable() && !b->isChecked());
            QCOMPARE(b->size(), QSize(111, 38));
            QCOMPARE(b->iconSize(), QSize(32, 32));
            QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        }
        for (const char* name : {"label_flow1", "label_flow2"}) {
            auto* l = own<QLabel>(fm, name);
            QCOMPARE(l->textFormat(), Qt::RichText);
            QVERIFY(l->autoFillBackground());
            QCOMPARE(l->font().family(), QStringLiteral("Verdana"));
            QCOMPARE(l->font().pointSize(), 13);
        }
        // The headings are rich text, so only the visible word inside the markup is checked.
        QVERIFY(text(fm, "label_flow1").contains(">Flow1<"));
        QVERIFY(text(fm, "label_flow2").contains(">Flow2<"));
    }

    void setLanguage_data() { addLanguageRows(); }
    void setLanguage()
    {
        QFETCH(int, language);
        auto fm = makePanel();
        // Expected texts are everything in the window as it is now, with the captions and reset
        // buttons replaced by the language's texts. Any other text that changes makes the maps
        // differ.
        QMap<QString, QString> expected = windowTexts(*fm);
        for (const Caption& c : kCaptions)
            expected.insert(c.object, QString::fromUtf8(c.texts[language]));
        // Kept so the test proves the dialog's title changed, rather than finding it already held
        // the expected text.
        const QString dialogBefore = fm->settingsDialog()->findChild<QLabel*>("label_7")->text();

        fm->setLanguage(language);

        // The captions and reset buttons change; link buttons, headings and
        // value labels stay.
        QCOMPARE(windowTexts(*fm), expected);
        QCOMPARE(fm->languageCode(), language);
        const QString dialogTitle = fm->settingsDialog()->findChild<QLabel*>("label_7")->text();
        // Dialog title per language: 0 English, 1 Russian, 2 Italian.
        QCOMPARE(dialogTitle, QString::fromUtf8(language == 0 ? "FlowMeter 1" : language == 1 ? "расходомер 1"
                                                                                             : "Flussometro 1"));
        QVERIFY(dialogTitle != dialogBefore);
        // The dialog's objects of the same names as the panel's keep the
        // dialog's own texts.
        QCOMPARE(fm->settingsDialog()->findChild<QLabel*>("label")->text(),
                 QString::fromUtf8(language == 0 ? "value" : language == 1 ? "значение" : "Valore"));

        // Code 3 is stored, and changes no text here nor in the dialog.
        const QMap<QString, QString> panelTexts = windowTexts(*fm);
        // Snapshots taken after a known language, so code 3 can be shown to leave every text of
        // both windows as it was while languageCode still reports 3.
        const QMap<QString, QString> dialogTexts = windowTexts(*fm->settingsDialog());
        fm->setLanguage(3);
        QCOMPARE(fm->languageCode(), 3);
        QCOMPARE(windowTexts(*fm), panelTexts);
        QCOMPARE(windowTexts(*fm->settingsDialog()), dialogTexts);
    }

    void resizeKeepsThePlotRight()
    {
        auto fm = makePanel();
        // Starts small and shown, then grows to the form's size, so the expected geometry comes
        // from resizing a visible panel.
        fm->resize(800, 400);
        fm->show();
        fm->resize(1304, 613);
        // QTRY_COMPARE waits for the geometry to settle after the resize events. In a 1304-wide
        // panel the plot ends at 794 + 500 = 1294, 10 pixels from the right edge.
        QTRY_COMPARE(plotOf(*fm)->geometry(), QRect(794, 20, 500, 500));
        QCOMPARE(fm->findChild<QFrame*>("frame_flows")->geometry(), QRect(162, 10, 630, 603));
        QCOMPARE(fm->findChild<QFrame*>("frame_flow1")->height(), 593);
        QCOMPARE(fm->findChild<QFrame*>("frame_flow2")->height(), 593);
        QCOMPARE(fm->findChild<QFrame*>("frame_flow1")->width(), 310);
        // The link buttons do not move.
        QCOMPARE(fm->linkButton()->geometry(), QRect(10, 98, 111, 38));

        fm->resize(1916, 1003);
        // At width 1916 the plot moves to x 1406 = 1916 - 500 - 10, keeping the same right margin.
        // The frames move from 162 to 468: 306 pixels, half of the plot's 612.
        QTRY_COMPARE(plotOf(*fm)->pos(), QPoint(1406, 20));
        QCOMPARE(fm->findChild<QFrame*>("frame_flows")->pos(), QPoint(468, 10));
    }

    // ---- readings ------------------------------------------------------------------

    void readings_data()
    {
        QTest::addColumn<MeterInputs>("meter");
        QTest::addColumn<QStringList>("shown");   // the ten value labels, flow 1's first

        // Inputs are in mL/min and degrees. Shown texts are L/h (times 0.06) and L/min (divided by
        // 1000) with four significant digits; for example, 200000 mL/min gives 12000 L/h, shown as
        // "1.2e+04", and 200 L/min.
        QTest::newRow("no flow") << MeterInputs{{"flow1", 0}, {"flow2", 0}, {"temperature1", 0},
                                                          {"temperature2", 0}}
                                 << QStringList{"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"};
        QTest::newRow("200000 mL/min, -5.5 C")
            << MeterInputs{{"flow1", 200000}, {"flow2", 1500}, {"temperature1", -5.5}, {"temperature2", 40}}
            << QStringList{"1.2e+04", "1.2e+04", "-5.5", "200", "200", "90", "90", "40", "1.5", "1.5"};
        // With sensor 2, flow 1 is read from flow1Second: 2500 mL/min gives 150 L/h and 2.5 L/min.
        // No temperature is set, so those texts are the stand's own values.
        QTest::newRow("second sensor active")
            << MeterInputs{{"flow1", 1000}, {"flow1Second", 2500}, {"sensor", 2}, {"flow2", 10}}
            << QStringList{"150", "150", "23.5", "2.5", "2.5", "0.6", "0.6", "24.1", "0.01", "0.01"};
        // Inputs past what the meter can report. The expected flow texts match 4294967295 mL/min:
        // 4.295e+06 L/min and 257698037.7 L/h, shown as 2.577e+08. Temperature -400 shows as
        // -327.7.
        QTest::newRow("beyond the counter, below the field")
            << MeterInputs{{"flow1", 1e12}, {"flow2", 4294967295.0}, {"temperature1", -400},
                                     {"temperature2", -0.01}}
            << QStringList{"2.577e+08", "2.577e+08", "-327.7", "4.295e+06", "4.295e+06",
                           "2.577e+08", "2.577e+08", "-0.01", "4.295e+06", "4.295e+06"};
    }
    void readings()
    {
        QFETCH(MeterInputs, meter);
        QFETCH(QStringList, shown);
        setMeter(meter);
        auto fm = makePanel();
        QStringList order;
        // Records the four text signals in emission order, each with its text, to check both the
        // order and that the signals carry the same texts as the labels.
        for (auto signal : {&CPFm::fl1_flow, &CPFm::fl1_middleflow_in, &CPFm::fl2_flow, &CPFm::fl2_middleflow_in})
            connect(fm.get(), signal, this, [&order, signal](const QString& t) {
                const char* name = signal == &CPFm::fl1_flow            ? "fl1_flow"
                                   : signal == &CPFm::fl1_middleflow_in ? "fl1_middleflow_in"
                                   : signal == &CPFm::fl2_flow          ? "fl2_flow"
                                                                        : "fl2_middleflow_in";
                order << QString::fromLatin1(name) + '=' + t;
            });

        tick(*fm);

        QStringList got;
        for (const char* label : kValueLabels)
            got << text(*fm, label);
        QCOMPARE(got, shown);
        // The signals carry flow 1's reading and average, then flow 2's. Those sit at indexes 0,
        // 1, 5 and 6 of the label order.
        QCOMPARE(order, (QStringList{"fl1_flow=" + shown[0], "fl1_middleflow_in=" + shown[1],
                                     "fl2_flow=" + shown[5], "fl2_middleflow_in=" + shown[6]}));
        // The graph takes the readings in L/h, and nothing in it is NaN.
        QCustomPlot* plot = plotOf(*fm);
        // One tick gives two points per graph: the starting (0, 0) and the reading at step 1.
        QCOMPARE(plot->graphCount(), 2);
        QCOMPARE(plot->graph(0)->data()->size(), 2);
        QCOMPARE(QString::number(plot->graph(0)->data()->at(1)->value, 'g', 4), shown[0]);
        QCOMPARE(QString::number(plot->graph(1)->data()->at(1)->value, 'g', 4), shown[5]);
        // Even an all-zero reading must give finite, non-empty axis ranges.
        for (const QCPRange& r : {plot->xAxis->range(), plot->yAxis->range()})
            QVERIFY(std::isfinite(r.lower) && std::isfinite(r.upper) && r.lower < r.upper);
    }

    void thePlot()
    {
        // 1000 and 500 mL/min are 60 and 30 L/h.
        setMeter({{"flow1", 1000}, {"flow2", 500}});
        auto fm = makePanel();
        for (int step = 0; step < 3; ++step)
            tick(*fm);

        QCustomPlot* plot = plotOf(*fm);
        QCOMPARE(plot->graphCount(), 2);
        QCOMPARE(plot->xAxis->label(), QStringLiteral("Step"));
        QCOMPARE(plot->yAxis->label(), QStringLiteral("Flow"));
        const QColor colours[2] = {QColor(Qt::darkGreen), QColor(Qt::darkYellow)};
        for (int g = 0; g < 2; ++g) {
            const QPen pen = plot->graph(g)->pen();
            QCOMPARE(pen.color(), colours[g]);
            QCOMPARE(pen.widthF(), 3.0);
            QCOMPARE(pen.style(), Qt::SolidLine);
            QCOMPARE(pen.capStyle(), Qt::RoundCap);
            QCOMPARE(pen.joinStyle(), Qt::RoundJoin);
        }
        // (0, 0), then 60 and 30 L/h at steps 1, 2, 3.
        QCOMPARE(plot->graph(0)->data()->size(), 4);
        QCOMPARE(plot->graph(0)->data()->at(0)->value, 0.0);
        QCOMPARE(plot->graph(0)->data()->at(3)->key, 3.0);
        QCOMPARE(plot->graph(0)->data()->at(3)->value, 60.0);
        QCOMPARE(plot->graph(1)->data()->at(3)->value, 30.0);
        // The expected ranges fit an x axis from the newest step - 101 to the newest + 9, and a y
        // axis from the lowest value - 3 to the highest. Here that is -98 to 12 and -3 to 60; the
        // 150-reading test gives 49 to 159 and 27 to 180 the same way.
        QCOMPARE(plot->xAxis->range(), QCPRange(-98, 12));
        QCOMPARE(plot->yAxis->range(), QCPRange(-3, 60));
    }

    // ---- averages ----------------------------------------------------------------------

    void theAverageOfReadingsOneAndTwo()
    {
        setMeter({{"flow1", 1}, {"flow2", 2}});
        auto fm = makePanel();
        tick(*fm);
        setMeter({{"flow1", 2}, {"flow2", 1}});
        tick(*fm);
        // Whole mL/min: (1 + 2) / 2 = 1.
        QCOMPARE(text(*fm, "fl1_middleflow_in"), QStringLiteral("0.06"));
        // Flow 2 read 2 then 1, the same pair in the other order, so its mean is the same 1
        // mL/min.
        QCOMPARE(text(*fm, "fl2_middleflow_in"), QStringLiteral("0.06"));
        QCOMPARE(text(*fm, "fl1_middleflow_in_2"), QStringLiteral("0.001"));
        // The newest flow 1 reading, 2 mL/min, is shown unaveraged as 0.12 L/h.
        QCOMPARE(text(*fm, "fl1_flow_in"), QStringLiteral("0.12"));
    }

    void after150ReadingsTheNewest101Count()
    {
        auto fm = makePanel();
        for (int reading = 1; reading <= 150; ++reading) {
            setMeter({{"flow1", 10.0 * reading}, {"flow2", 20.0 * reading}});
            tick(*fm);
        }
        // Readings 50 .. 150: means 1000 and 2000 mL/min.
        QCOMPARE(fm->history1().size(), 100);
        QCOMPARE(fm->history2().size(), 100);
        QCOMPARE(text(*fm, "fl1_middleflow_in"), QStringLiteral("60"));
        QCOMPARE(text(*fm, "fl1_middleflow_in_2"), QStringLiteral("1"));
        QCOMPARE(text(*fm, "fl2_middleflow_in"), QStringLiteral("120"));
        // The graph holds 101 points of each flow, the newest at step 150.
        QCustomPlot* plot = plotOf(*fm);
        for (int g = 0; g < 2; ++g) {
            // 150 ticks after the starting point would make 151 points; the graph keeps 101, keys
            // 50 to 150.
            QCOMPARE(plot->graph(g)->data()->size(), 101);
            QCOMPARE(plot->graph(g)->data()->at(0)->key, 50.0);
            QCOMPARE(plot->graph(g)->data()->at(100)->key, 150.0);
        }
        QCOMPARE(plot->xAxis->range(), QCPRange(49, 159));
        // The lowest plotted value is flow 1's reading 50, 500 mL/min = 30 L/h. The highest is
        // flow 2's reading 150, 3000 mL/min = 180 L/h.
        QCOMPARE(plot->yAxis->range(), QCPRange(30 - 3, 180));
    }

    // A switch of sensors mixes both in flow 1's average.
    void theAverageFollowsTheActiveSensor()
    {
        // Sensor 0 reads flow1, so the first reading is 1000 mL/min.
        setMeter({{"flow1", 1000}, {"flow1Second", 3000}, {"sensor", 0}});
        auto fm = makePanel();
        tick(*fm);
        // Only the sensor changes; the flows keep their values on the stand.
        setMeter({{"sensor", 1}});
        tick(*fm);
        QCOMPARE(text(*fm, "fl1_flow_in"), QStringLiteral("180"));
        // The average mixes the two sensors: the mean of 1000 and 3000 is 2000 mL/min, 120 L/h.
        // The reading shows 3000 mL/min as 180 L/h.
        QCOMPARE(text(*fm, "fl1_middleflow_in"), QStringLiteral("120"));
    }

    void aResetRestartsTheAverages_data()
    {
        // Four ways to reset: either flow's button, the resetMiddleVal slot, and a connect.
        QTest::addColumn<QString>("how");
        QTest::newRow("flow 1 button") << "fl1_resetButton";
        QTest::newRow("flow 2 button") << "fl2_resetButton";
        QTest::newRow("CP tester's reset") << "resetMiddleVal";
        QTest::newRow("a connect") << "connect";
    }
    void aResetRestartsTheAverages()
    {
        QFETCH(QString, how);
        setMeter({{"flow1", 5000}, {"flow2", 6000}});
        auto fm = makePanel();
        // Five readings of 5000 and 6000 mL/min fill the histories first.
        for (int i = 0; i < 5; ++i)
            tick(*fm);

        if (how == "resetMiddleVal")
            fm->resetMiddleVal();
        else if (how == "connect")
            fm->connectionToggled(true);
        else
            fm->findChild<QPushButton*>(how)->click();
        // Every way clears both histories, the single-flow buttons included.
        QCOMPARE(fm->history1().size(), 0);
        QCOMPARE(fm->history2().size(), 0);

        // Both averages start again from the newest reading.
        setMeter({{"flow1", 1000}, {"flow2", 2000}});
        tick(*fm);
        // Only the newest reading counts now: 1000 and 2000 mL/min give 60 and 120 L/h, with
        // nothing left of 5000 and 6000.
        QCOMPARE(text(*fm, "fl1_middleflow_in"), QStringLiteral("60"));
        QCOMPARE(text(*fm, "fl2_middleflow_in"), QStringLiteral("120"));
        // The graph goes on.
        QCOMPARE(plotOf(*fm)->graph(0)->data()->size(), 7);
    }

    // ---- the calibration command ------------------------------------------------------

    void calibrationsRefused_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");   // empty: no box
        QTest::addColumn<QString>("message");
        struct Box {
            int language;
            const char* title;
            const char* text;
        };
        // Language 5 has no texts; for it the refusal shows no box at all.
        const Box boxes[] = {
            {0, "Calibrations", "Can't read data, please plug in device"},
            {1, "Калибровки", "Устройство не подключено, не могу считать калибровки"},
            {2, "Calibrazione", "Non posso leggere i dati, per favore collegare dispositivo"},
            {5, "", ""},
        };
        // Every state is paired with every language. In none of the four states has a status block
        // arrived since the current connection.
        for (const char* state : {"never connected", "no block yet", "reconnected since the block", "disconnected"})
            for (const Box& b : boxes)
                QTest::addRow("%s, language %d", state, b.language)
                    << state << b.language << QString::fromUtf8(b.title) << QString::fromUtf8(b.text);
    }
    void calibrationsRefused()
    {
        QFETCH(QString, state);
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, message);
        if (state == "never connected")
            stand->unplug(board);
        auto fm = makePanel();
        if (state == "reconnected since the block") {
            tick(*fm);
            fm->connectionToggled(true);
            QVERIFY(fm->isConnected());
        } else if (state == "disconnected") {
            tick(*fm);
            fm->disconnectLink();
        }
        fm->setLanguage(language);
        bool dialogShown = false;
        // Any modal settings dialog is rejected at once and flagged, so a dialog that should not
        // open fails the check instead of blocking the test.
        const ModalHook hook = whenModal<CPFmSettings>([&dialogShown](CPFmSettings* d) {
            dialogShown = true;
            d->reject();
        });
        // Kept to show that a refusal leaves the request unchanged.
        const QByteArray before = fm->request().encode();

        fm->openCalibrations(false);

        QVERIFY(!dialogShown);
        QVERIFY(!fm->settingsDialog()->isVisible());
        if (title.isEmpty()) {
            QVERIFY(boxes().shown.isEmpty());
        } else {
            QCOMPARE(boxes().shown.size(), 1);
            // The box has no parent, is an information box and offers only OK.
            QVERIFY(boxes().shown.front().parent == nullptr);
            QCOMPARE(boxes().shown.front().request.icon, QMessageBox::Information);
            QCOMPARE(boxes().shown.front().request.title, title);
            QCOMPARE(boxes().shown.front().request.text, message);
            QCOMPARE(boxes().shown.front().request.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        }
        QCOMPARE(fm->request().encode(), before);
        // Nothing was read into the dialog, so its record stays the factory calibration.
        QCOMPARE(fm->settingsDialog()->record(), factoryCalibration());
    }

    void calibrationThroughTheMeter_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("closed") << false;
        QTest::newRow("accepted") << true;
    }
    // The dialog shows the meter's words; after it, whatever closed it, the
    // requests carry every word as the meter reported it (one its box could
    // not show too) or as the operator set it, with the write flag, until
    // the meter acknowledges; at shutdown "./config.ini" gets the same words.
    void calibrationThroughTheMeter()
    {
        QFETCH(bool, accept);
        // The meter reports meterWords; with acknowledge 0 it does not store a write yet.
        setStoredWords(meterWords());
        QVERIFY(stand->setInput(board, "acknowledge", 0));
        auto fm = makePanel();
        // One tick gives the panel the status block the command needs.
        tick(*fm);
        QVERIFY(fm->hasStatusSinceConnect());

        CPFmCalibration shown{};
        // Runs inside openCalibrations while the dialog is modal. shown records what the boxes
        // held when it opened.
        const ModalHook hook = whenModal<CPFmSettings>([&](CPFmSettings* d) {
            for (int i = 0; i < 13; ++i)
                shown[size_t(i)] = uint16_t(d->spinBox(i)->value());
            // Blocks go on while the dialog is open; one with other words
            // changes nothing in it.
            setStoredWords(factoryCalibration());
            tick(*fm);
            d->spinBox(3)->setValue(4444);
            // Emitted after the change, as leaving the box would.
            emit d->spinBox(3)->editingFinished();
            // Leaving the box of a word it cannot show, unchanged, keeps it.
            emit d->spinBox(6)->editingFinished();
            if (accept)
                d->accept();
            else
                d->reject();
        });
        fm->openCalibrations(true);

        // Boxes clamp to their range: word 1's 65000 shows as 64000, word 6's 0 as 1 and word 12's
        // 1 as 2. The other words show as reported.
        CPFmCalibration expectedShown = meterWords();
        expectedShown[1] = 64000;
        expectedShown[6] = 1;
        expectedShown[12] = 2;
        QCOMPARE(shown, expectedShown);

        CPFmCalibration written = meterWords();
        written[3] = 4444;
        QCOMPARE(fm->request().command, uint16_t(1));
        QCOMPARE(fm->request().calibration, written);
        // The log is cleared so only the reports of the next two ticks are checked; each must
        // still be a write of the same words.
        stand->clearLog(board);
        tick(*fm);
        tick(*fm);
        for (const QByteArray& report : stand->reports(board)) {
            QCOMPARE(requestCommand(report), 1);
            QCOMPARE(requestWords(report), written);
        }
        // With acknowledge 0 the meter keeps the factory words set while the dialog was open.
        QCOMPARE(storedWords(), factoryCalibration());

        QVERIFY(stand->setInput(board, "acknowledge", 1));
        tick(*fm);
        // Once acknowledged, the meter stores the words and the request drops back to command 0
        // within the same tick.
        QCOMPARE(storedWords(), written);
        QCOMPARE(fm->request().command, uint16_t(0));
        tick(*fm);
        QCOMPARE(requestCommand(stand->reports(board).last()), 0);
        // The stand counts exactly one write, though several reports carried the command.
        QCOMPARE(stand->value(board, "writes").value_or(-1), 1.0);

        // Destroying the panel saves its words to "./config.ini".
        fm.reset();
        QCOMPARE(configWords(), written);
    }

    void anUntouchedBoxLeavesTheMetersWord_data()
    {
        QTest::addColumn<QString>("action");   // on the first box, which has the focus
        QTest::addColumn<int>("firstWord");    // what the meter and "./config.ini" get
        QTest::newRow("closed untouched") << "none" << 65535;
        QTest::newRow("focus tabbed through every box") << "tab" << 65535;
        QTest::newRow("the shown value typed") << "type 64000" << 64000;
        QTest::newRow("another value typed") << "type 1500" << 1500;
        QTest::newRow("stepped down") << "step" << 63999;
    }
    // An erased meter reports 65535, which its box shows as 64000. The box
    // has the focus when the dialog opens and loses it when the dialog
    // closes: that alone changes no word. Only the operator's change to the
    // box does, also one that types the value shown.
    void anUntouchedBoxLeavesTheMetersWord()
    {
        QFETCH(QString, action);
        QFETCH(int, firstWord);
        CPFmCalibration reported = meterWords();
        // Word 0 is reported as 65535, above its box's top of 64000.
        reported[0] = 65535;
        setStoredWords(reported);
        QVERIFY(stand->setInput(board, "acknowledge", 0));
        auto fm = makePanel();
        tick(*fm);

        bool focusedFirst = false;
        const ModalHook hook = whenModal<CPFmSettings>([&](CPFmSettings* d) {
            // The guard rejects the dialog on every way out of the lambda, also when a QVERIFY or
            // QCOMPARE inside returns early, so openCalibrations does not stay blocked.
            const auto closeAtEnd = qScopeGuard([d] { d->reject(); });
            d->activateWindow();
            // The dialog must be active for focus to be on the first box and for key clicks to
            // reach it.
            QVERIFY(QTest::qWaitForWindowActive(d));
            QSpinBox* first = d->spinBox(0);
            focusedFirst = QApplication::focusWidget() == first;
            QCOMPARE(first->value(), 64000);
            if (action == "tab") {
                // One Tab per word moves the focus through every box without changing any.
                for (int i = 0; i < kCPFmCalibrationWords; ++i)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            } else if (action.startsWith("type ")) {
                // Selecting first makes the typed digits replace the shown value instead of adding
                // to it.
                first->selectAll();
                QTest::keyClicks(first, action.mid(5));
            } else if (action == "step") {
                // Down steps the shown 64000 to 63999, a change made in the box, not on the
                // reported 65535.
                QTest::keyClick(first, Qt::Key_Down);
            }
        });
        fm->openCalibrations(true);
        QVERIFY(focusedFirst);

        CPFmCalibration written = reported;
        written[0] = uint16_t(firstWord);
        QCOMPARE(fm->request().command, uint16_t(1));
        QCOMPARE(fm->request().calibration, written);
        QVERIFY(stand->setInput(board, "acknowledge", 1));
        tick(*fm);
        // The acknowledged tick's report carries the same words as the request.
        QCOMPARE(requestWords(stand->reports(board).last()), written);
        QCOMPARE(storedWords(), written);
        fm.reset();
        QCOMPARE(configWords(), written);
    }

    void theDefaultButtonInTheDialog_data()
    {
        QTest::addColumn<bool>("factoryFile");
        QTest::newRow("with cpfm.ini") << true;
        QTest::newRow("without cpfm.ini") << false;
    }
    // Without the factory file nothing changes: the meter gets its own words
    // back, never the defaults.
    void theDefaultButtonInTheDialog()
    {
        QFETCH(bool, factoryFile);
        // The factory file sets word 0 (FLOW1_IMP) to 11 and word 12 (FLOW1_SWITCH) to 1234; the
        // test expects the factory values for all other words.
        if (factoryFile)
            dir->write("cpfm.ini", "[CPFM]\nFLOW1_IMP=11\nFLOW1_SWITCH=1234\n");
        // In-range values replace the three the boxes would clamp, so without the file the words
        // come back exactly as reported.
        CPFmCalibration inRange = meterWords();
        inRange[1] = 1;
        inRange[6] = 2;
        inRange[12] = 3;
        setStoredWords(inRange);
        auto fm = makePanel();
        tick(*fm);
        const ModalHook hook = whenModal<CPFmSettings>([](CPFmSettings* d) {
            // The default button is pressed, then the dialog is rejected; the request carries a
            // write either way.
            d->findChild<QPushButton*>("pushButton_default")->click();
            d->reject();
        });
        fm->openCalibrations();

        CPFmCalibration expected = inRange;
        if (factoryFile) {
            expected = factoryCalibration();
            expected[0] = 11;
            expected[12] = 1234;
        }
        // Without the file, pressing the button gives a single message box.
        QCOMPARE(boxes().shown.size(), factoryFile ? 0 : 1);
        QCOMPARE(fm->request().calibration, expected);
        QCOMPARE(fm->request().command, uint16_t(1));
    }

    void aLinkThatDropsWhileTheDialogIsOpen()
    {
        setStoredWords(meterWords());
        auto fm = makePanel();
        tick(*fm);
        // Copies the first board's id for the lambda; board itself is reassigned when the meter is
        // replugged.
        const int firstBoard = board;
        const ModalHook hook = whenModal<CPFmSettings>([&](CPFmSettings* d) {
            d->spinBox(0)->setValue(77);
            emit d->spinBox(0)->editingFinished();
            stand->unplug(firstBoard);
            tick(*fm);   // the failed exchange, and a reconnect that fails
            d->reject();
        });
        fm->openCalibrations();
        // The failed exchange leaves the panel disconnected after the dialog closes.
        QVERIFY(!fm->isConnected());

        // What goes out once the meter is back: its own words and the edit.
        CPFmCalibration written = meterWords();
        written[0] = 77;
        QCOMPARE(fm->request().calibration, written);
        QCOMPARE(fm->request().command, uint16_t(1));

        // And a second command while it is down is refused.
        fm->setLanguage(0);
        // With language 0 the refusal is the English box. The count of 1 shows it is the only box,
        // so the drop itself showed none.
        fm->openCalibrations();
        QCOMPARE(boxes().shown.size(), 1);

        // The replugged meter gets a new id and the same no-noise setting as in init.
        board = stand->plug(CPFm::vendorId, CPFm::productId);
        QVERIFY(stand->setInput(board, "noise", 0));
        fm->connectionToggled(true);
        QVERIFY(fm->isConnected());
        // The first tick after the reconnect sends the pending write; the new board stores it and
        // the request returns to 0.
        tick(*fm);
        QCOMPARE(storedWords(), written);
        QCOMPARE(fm->request().command, uint16_t(0));
    }

    // ---- what the panel keeps ------------------------------------------------------------

    void aPanelThatNeverOpenedTheDialogSavesTheDefaults()
    {
        {
            auto fm = makePanel();
            // A tick but no dialog: the words saved when the scope ends are the factory
            // calibration.
            tick(*fm);
        }
        QCOMPARE(configWords(), factoryCalibration());
    }

    // ---- in the main window --------------------------------------------------------------

    void theMainWindowLoadsAndOpensTheCalibration()
    {
        // The main window also has a Tnvd panel; its board is plugged alongside the meter.
        QVERIFY(stand->plug(Tnvd::vendorId, Tnvd::productId) > 0);
        dir->write("style.css", "");
        // config.ini starts with word 0 at 123 and, for word 7, a value beyond 16 bits.
        dir->write("config.ini", "[CPFM]\nFLOW1_IMP=123\nFLOW2_IMP4=70000\n");
        dir->addStandFiles();
        CPFmCalibration fromConfig = factoryCalibration();
        fromConfig[0] = 123;
        // fromConfig[7]: 70000 gives the default, not its low 16 bits
        setStoredWords(meterWords());
        {
            MainWindow w;
            CPFm* fm = w.cpfmPanel();
            // Both panels' timers are stretched, so only explicit ticks poll.
            fm->exchangeTimer()->setInterval(kNoTicks);
            w.tnvdPanel()->exchangeTimer()->setInterval(kNoTicks);
            // Before any block the dialog holds what config.ini gave.
            QCOMPARE(fm->settingsDialog()->record(), fromConfig);

            // The language reaches the panel and its dialog.
            w.setLanguage(2);
            QCOMPARE(text(*fm, "label_8"), QStringLiteral("Flusso [L/min]:"));
            QCOMPARE(fm->settingsDialog()->findChild<QLabel*>("label_7")->text(), QStringLiteral("Flussometro 1"));

            // The second action of the second menu; its text confirms the right one was found.
            QAction* command = w.menuBar()->actions().at(1)->menu()->actions().at(1);
            QCOMPARE(command->text(), QStringLiteral("FLOW METER"));

            // Before a block: the Italian box.
            command->trigger();
            QCOMPARE(boxes().shown.size(), 1);
            QCOMPARE(boxes().shown.front().request.title, QStringLiteral("Calibrazione"));

            // The partners' echo of the first refreshes reopens the link
            // once; a block after that counts.
            for (int i = 0; i < 3 && !fm->hasStatusSinceConnect(); ++i)
                tick(*fm);
            // At most three ticks; a block must have arrived by then.
            QVERIFY(fm->hasStatusSinceConnect());
            bool opened = false;
            const ModalHook hook = whenModal<CPFmSettings>([&opened](CPFmSettings* d) {
                opened = true;
                d->reject();
            });
            // Now that a block has arrived, the same command opens the dialog, and rejecting it
            // still leaves a write pending.
            command->trigger();
            QVERIFY(opened);
            QCOMPARE(fm->request().command, uint16_t(1));
        }
        // The words last read from the meter, as it reported them.
        QCOMPARE(configWords(), meterWords());
    }
};

// Entry point running every test of the class; the moc include that follows is needed because the
// QObject class is declared in this file.
KORVANE_TEST_MAIN(TestCPFmPanel)
#include "tst_cpfmpanel.moc"
