// The bench's settings command: the dialog starts from the calibration the
// bench reported since this connect, or from zeros with the not-connected
// box; the calibration goes out with the write request only when it came
// from the bench (an edit without it is told and sends nothing); the
// command waits for the bench's acknowledgement, says when it did not come,
// saves the choices and ends the program. The whole command with its real exit runs in a child
// process against the simulated stand; the finer paths run in process.

#include "support/simstand.h"
#include "support/testsupport.h"
#include "tnvdfixtures.h"

#include "app/mainwindow.h"
#include "base/seams.h"
#include "link/connection.h"
#include "link/deviceconfig.h"
#include "tnvd/tnvd.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRadioButton>
#include <QSaveFile>
#include <QSpinBox>

using namespace korvanetest;

namespace {

// The calibration words the simulated bench keeps before a test: encoder
// count, sensor type, point 1, value 1, point 2, value 2, hysteresis.
const std::array<int, 7> kDeviceWords = {2048, 1, 100, 200, 300, 400, 5};

void presetWords(SimStand& stand, int board, const std::array<int, 7>& words)
{
    for (int i = 0; i < 7; ++i)
        stand.setInput(board, qPrintable(QStringLiteral("stored%1").arg(i)), words[size_t(i)]);
}

// What the dialog shows of the calibration, in the words' order.
QList<int> shownWords(Connection* dialog)
{
    auto spin = [dialog](const char* name) { return dialog->findChild<QSpinBox*>(name)->value(); };
    return {dialog->findChild<QComboBox*>("cb_enc_imp_cnt")->currentText().toInt(),
            dialog->findChild<QRadioButton*>("rb_NTC")->isChecked() ? 1 : 0,
            spin("cal_dot_p1"),
            spin("cal_data_p1"),
            spin("cal_dot_p2"),
            spin("cal_data_p2"),
            int(dialog->findChild<QDoubleSpinBox*>("doubleSpinBox")->value())};
}

// As the operator types a value and leaves the field.
void typeInto(QSpinBox* box, int value)
{
    box->setValue(value);
    emit box->editingFinished();
}

// As the operator picks an entry of a list with the arrow keys.
void pickWithKeys(QComboBox* box, const QString& text)
{
    const int target = box->findText(text);
    const bool fromAbove = target > 0;
    box->setCurrentIndex(fromAbove ? target - 1 : target + 1);
    QTest::keyClick(box, fromAbove ? Qt::Key_Down : Qt::Key_Up);
}

QList<int> requestWords(const QByteArray& request)
{
    QList<int> words;
    for (int i = 0; i < 7; ++i)
        words << (uint8_t(request.at(18 + 2 * i)) | uint8_t(request.at(19 + 2 * i)) << 8);
    return words;
}

int writeFlag(const QByteArray& request)
{
    return uint8_t(request.at(16)) | uint8_t(request.at(17)) << 8;
}

QJsonArray toJson(const QList<int>& values)
{
    QJsonArray array;
    for (int v : values)
        array << v;
    return array;
}

QList<int> fromJson(const QJsonValue& value)
{
    QList<int> out;
    for (const QJsonValue& v : value.toArray())
        out << v.toInt();
    return out;
}

// ---- the child process ---------------------------------------------------------

// One settings command run to its real end. What the child saw is written
// to `resultPath` as the final box shows, the moment before the exit.
int runSettingsChild(const QString& scenario, const QString& resultPath)
{
    installSeams();
    setExitFunction({});   // the real, immediate exit
    const bool connected = scenario != "not-connected";
    auto* dir = new TempAppDir;   // left behind by the exit; the parent removes it
    tnvdfixture::writeBenchConfig(*dir, {{"SEND_TIMEOUT", 100}, {"CHECKBOX_COM_CPFM", "COM2"}});
    auto* stand = new SimStand(*dir);
    int board = -1;
    if (connected) {
        board = stand->plug(Tnvd::vendorId, Tnvd::productId);
        presetWords(*stand, board, kDeviceWords);
        if (scenario == "no-acknowledgement")
            stand->setInput(board, "acknowledge", 0);
    }
    auto* bench = new Tnvd;
    bench->setLanguage(0);
    if (connected && !QTest::qWaitFor([bench] { return bench->dataValid; }, 30000))
        return 3;

    QJsonObject seen;
    seen["dir"] = dir->path();
    seen["home"] = isolatedHome();
    seen["connected"] = bench->isConnected();
    int requestsBeforeDialog = 0;
    const ModalHook hook = whenModal<Connection>([&](Connection* dialog) {
        seen["dialogWords"] = toJson(shownWords(dialog));
        if (scenario == "connected") {
            typeInto(dialog->findChild<QSpinBox*>("cal_dot_p1"), 111);
            pickWithKeys(dialog->findChild<QComboBox*>("portBox_cpfm"), "COM1");
            dialog->findChild<QRadioButton*>("rb_rs232_3")->click();
        }
        if (connected)
            requestsBeforeDialog = stand->reports(board).size();
        dialog->close();
    }, 30000);
    boxes().onShow = [&](const ShownBox& box) {
        QJsonArray shown = seen["boxes"].toArray();
        shown << box.request.title + "|" + box.request.text;
        seen["boxes"] = shown;
        if (box.request.text != QStringLiteral("Перезагрузите программу"))
            return;
        QJsonArray requests;
        if (connected) {
            const QList<QByteArray> reports = stand->reports(board);
            for (int i = requestsBeforeDialog; i < reports.size(); ++i) {
                const QByteArray request = reports.at(i).mid(3, 34);
                requests << QJsonArray{writeFlag(request), toJson(requestWords(request))};
            }
            QList<int> stored;
            for (int i = 0; i < 7; ++i)
                stored << int(stand->value(board, qPrintable(QStringLiteral("stored%1").arg(i))).value_or(-1));
            seen["storedOnBoard"] = toJson(stored);
        }
        seen["requestsAfterDialog"] = requests;
        seen["writeRequestPending"] = int(bench->request().calibrationWrite);
        seen["config"] = QString::fromUtf8(dir->read("config.ini"));
        QSaveFile out(resultPath);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(QJsonDocument(seen).toJson());
            out.commit();
        }
    };
    bench->on_Settings_Clicked(false);
    return 4;   // the command came back: it must never
}

struct ChildRun {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString output;
    QJsonObject seen;
};

ChildRun runChild(const QString& scenario)
{
    ChildRun run;
    QTemporaryDir results;
    const QString resultPath = results.filePath("seen.json");
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--settings-child", scenario, resultPath});
    if (!child.waitForFinished(180000)) {
        child.kill();
        child.waitForFinished();
    }
    run.exitCode = child.exitCode();
    run.status = child.exitStatus();
    run.output = QString::fromLocal8Bit(child.readAll());
    QFile file(resultPath);
    if (file.open(QIODevice::ReadOnly))
        run.seen = QJsonDocument::fromJson(file.readAll()).object();
    for (const char* left : {"dir", "home"}) {
        const QString dir = run.seen[left].toString();
        if (!dir.isEmpty() && dir.startsWith(QDir::tempPath()))
            QDir(dir).removeRecursively();
    }
    return run;
}

// The words of the requests that asked for the calibration write, from the
// first that did on: once armed, every request asks until the bench has
// answered. (An exchange may tick as the dialog closes, before the write
// is armed.)
QList<QList<int>> flaggedWords(const QJsonArray& requests)
{
    QList<QList<int>> words;
    bool armed = false;
    for (const QJsonValue& request : requests) {
        const bool flagged = request.toArray().at(0).toInt() == 1;
        if (armed && !flagged)
            break;
        armed = armed || flagged;
        if (flagged)
            words << fromJson(request.toArray().at(1));
    }
    return words;
}

// The lines of the group TNVD in a config.ini's text.
QStringList tnvdLines(const QString& ini)
{
    QStringList lines;
    bool inside = false;
    for (const QString& line : ini.split('\n')) {
        if (line.startsWith('['))
            inside = line == "[TNVD]";
        else if (inside && !line.isEmpty())
            lines << line;
    }
    return lines;
}

// ---- in process ------------------------------------------------------------------

// The bench on its simulated board with a fast exchange, for the command
// run in this process (its exit recorded, not made).
struct Bench : tnvdfixture::BenchRig {
    explicit Bench(bool plugged, int sendTimeout = 60000)
        : BenchRig(plugged, sendTimeout, [](SimStand& stand, int board) { presetWords(stand, board, kDeviceWords); })
    {
    }

    // Runs the command; `inDialog` acts on the dialog before it is closed.
    void settings(std::function<void(Connection*)> inDialog = nullptr)
    {
        const ModalHook hook = whenModal<Connection>([inDialog](Connection* dialog) {
            if (inDialog)
                inDialog(dialog);
            dialog->close();
        });
        panel->on_Settings_Clicked(false);
    }
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const ShownBox& box : boxes().shown)
            texts << box.request.title + "|" + box.request.text;
        return texts;
    }
};

const QString kRestart = QStringLiteral("Конфигурация|Перезагрузите программу");

} // namespace

class TestTnvdSettings : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        boxes().clear();
        exitCodes().clear();
        DevicePanel::setReconnectPauseMs(0);
    }

    // ---- in a child process, to the real exit ------------------------------------

    void connectedCommandWritesSavesAndExits()
    {
        const ChildRun run = runChild("connected");
        QVERIFY2(run.status == QProcess::NormalExit && run.exitCode == 0, qPrintable(run.output));
        const QJsonObject& seen = run.seen;
        QVERIFY2(!seen.isEmpty(), qPrintable(run.output));
        QVERIFY(seen["connected"].toBool());
        // The dialog starts from what the bench keeps.
        QCOMPARE(fromJson(seen["dialogWords"]), (QList<int>{2048, 1, 100, 200, 300, 400, 5}));
        // The words as the operator left them go out with the write request
        // until the bench has taken them.
        const QList<int> edited{2048, 1, 111, 200, 300, 400, 5};
        const QList<QList<int>> carried = flaggedWords(seen["requestsAfterDialog"].toArray());
        QVERIFY(!carried.isEmpty());
        for (const QList<int>& words : carried)
            QCOMPARE(words, edited);
        QCOMPARE(fromJson(seen["storedOnBoard"]), edited);
        QCOMPARE(seen["writeRequestPending"].toInt(), 0);
        QCOMPARE(seen["boxes"].toArray(), (QJsonArray{kRestart}));
        // The choices made in the dialog, saved.
        const QStringList tnvd = tnvdLines(seen["config"].toString());
        QVERIFY2(tnvd.contains("CHECKBOX_COM_CPFM=COM1"), qPrintable(tnvd.join('|')));
        QVERIFY(tnvd.contains("CHECKBOX_USB_OR_COM_3=true"));
        QVERIFY(tnvd.contains("CHECKBOX_USB_OR_COM_1=false"));
        QVERIFY(tnvd.contains("SEND_TIMEOUT=100"));
    }

    void unacknowledgedWriteIsToldAndStillExits()
    {
        const ChildRun run = runChild("no-acknowledgement");
        QVERIFY2(run.status == QProcess::NormalExit && run.exitCode == 0, qPrintable(run.output));
        const QJsonObject& seen = run.seen;
        QVERIFY2(!seen.isEmpty(), qPrintable(run.output));
        QCOMPARE(seen["boxes"].toArray(),
                 (QJsonArray{"Calibrations|The device did not confirm the calibration write: it may have taken "
                             "the calibration or not.",
                             kRestart}));
        // The requests meanwhile asked for the write, with the bench's own words.
        const QList<QList<int>> carried = flaggedWords(seen["requestsAfterDialog"].toArray());
        QVERIFY(carried.size() >= Tnvd::calibrationAckExchanges);
        for (const QList<int>& words : carried)
            QCOMPARE(words, (QList<int>{2048, 1, 100, 200, 300, 400, 5}));
        QCOMPARE(seen["writeRequestPending"].toInt(), 1);
    }

    void notConnectedNeverArmsTheWrite()
    {
        const ChildRun run = runChild("not-connected");
        QVERIFY2(run.status == QProcess::NormalExit && run.exitCode == 0, qPrintable(run.output));
        const QJsonObject& seen = run.seen;
        QVERIFY2(!seen.isEmpty(), qPrintable(run.output));
        QVERIFY(!seen["connected"].toBool());
        QCOMPARE(seen["boxes"].toArray(), (QJsonArray{"Calibrations|Can't read data, please plug in device", kRestart}));
        // Zeros, but for the encoder list, which has no 0 and keeps its choice.
        QCOMPARE(fromJson(seen["dialogWords"]), (QList<int>{1024, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(seen["writeRequestPending"].toInt(), 0);
        QVERIFY(tnvdLines(seen["config"].toString()).contains("CHECKBOX_COM_CPFM=COM2"));
    }

    // ---- in process ---------------------------------------------------------------

    void notConnectedBoxByLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("English") << 0 << QStringList{"Calibrations|Can't read data, please plug in device", kRestart};
        QTest::newRow("Russian") << 1 << QStringList{"Калибровки|Устройство не подключено, не могу считать калибровки",
                                                     kRestart};
        QTest::newRow("Italian") << 2
                                 << QStringList{"Calibrazioni|Non posso leggere i dati, per favore collegare dispositivo",
                                                kRestart};
        QTest::newRow("other code") << 5 << QStringList{kRestart};
    }
    void notConnectedBoxByLanguage()
    {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        Bench bench(false);
        bench.panel->setLanguage(language);
        boxes().clear();
        bench.settings();
        QCOMPARE(bench.boxTexts(), texts);
        QCOMPARE(boxes().shown.first().parent, nullptr);
        QCOMPARE(exitCodes(), QList<int>{0});
    }

    // Connected, but no status has come since the connect: the dialog has
    // nothing of the bench's to start from, and writes nothing back.
    void aConnectWithoutStatusIsNotConnected()
    {
        Bench bench(true);
        QVERIFY(bench.panel->isConnected());
        bench.panel->setLanguage(0);
        boxes().clear();
        QList<int> shown;
        bench.settings([&](Connection* dialog) { shown = shownWords(dialog); });
        QCOMPARE(shown, (QList<int>{1024, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(bench.boxTexts().first(), QStringLiteral("Calibrations|Can't read data, please plug in device"));
        QCOMPARE(bench.panel->request().calibrationWrite, uint16_t(0));
        QCOMPARE(bench.panel->request().calPoint1, uint16_t(0));
    }

    void anEditBeforeTheBenchIsReadSendsNothing_data()
    {
        QTest::addColumn<bool>("plugged");
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("told");
        const QStringList english{"Calibrations|Can't read data, please plug in device",
                                  "Calibrations|The device's calibration has not been read since it was "
                                  "connected: your changes were not sent to it."};
        QTest::newRow("connected, no status yet") << true << 0 << english;
        QTest::newRow("not connected") << false << 0 << english;
        QTest::newRow("Russian") << true << 1
                                 << QStringList{"Калибровки|Устройство не подключено, не могу считать калибровки",
                                                "Калибровки|Калибровки устройства не считаны после подключения: "
                                                "ваши изменения в устройство не отправлены."};
        QTest::newRow("Italian") << true << 2
                                 << QStringList{"Calibrazioni|Non posso leggere i dati, per favore collegare "
                                                "dispositivo",
                                                "Calibrazioni|La calibrazione del dispositivo non è stata letta "
                                                "dopo la connessione: le modifiche non sono state inviate."};
        QTest::newRow("other code") << true << 5
                                    << QStringList{"Calibrations|The device's calibration has not been read since "
                                                   "it was connected: your changes were not sent to it."};
    }
    // The dialog starts from zeros in place of the words the bench never
    // reported; an edit among them writes none of them to the bench, and
    // the operator is told so.
    void anEditBeforeTheBenchIsReadSendsNothing()
    {
        QFETCH(bool, plugged);
        QFETCH(int, language);
        QFETCH(QStringList, told);
        Bench bench(plugged);
        QCOMPARE(bench.panel->isConnected(), plugged);
        bench.panel->setLanguage(language);
        boxes().clear();
        // The exchanges that follow the command reach the bench.
        Tnvd* panel = bench.panel.get();
        boxes().onShow = [panel](const ShownBox& box) {
            if (box.request.text == QStringLiteral("Перезагрузите программу"))
                for (int i = 0; i < 3; ++i)
                    panel->RxTxHandler();
        };
        bench.settings([](Connection* dialog) {
            typeInto(dialog->findChild<QSpinBox*>("cal_data_p2"), 777);
            dialog->findChild<QRadioButton*>("rb_NTC")->click();
        });

        QCOMPARE(bench.boxTexts(), told + QStringList{kRestart});
        QCOMPARE(bench.panel->request().calibrationWrite, uint16_t(0));
        QCOMPARE(bench.panel->request().calValue2, uint16_t(0));
        QCOMPARE(exitCodes(), QList<int>{0});
        if (!plugged)
            return;
        const QList<QByteArray> reports = bench.stand->reports(bench.board);
        QCOMPARE(reports.size(), 3);
        for (const QByteArray& report : reports)
            QCOMPARE(writeFlag(report.mid(3, 34)), 0);
        for (int i = 0; i < 7; ++i)
            QCOMPARE(int(bench.stand->value(bench.board, qPrintable(QStringLiteral("stored%1").arg(i))).value_or(-1)),
                     kDeviceWords[size_t(i)]);
    }

    void aCalibrationGoesBackOnlyOverItsLink_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("told");
        const QString english = QStringLiteral("Calibrations|The device was moved to another link: its calibration, "
                                               "read over the old one, was not sent.");
        QTest::newRow("moved to RS232") << QStringList{"rb_rs232_1"} << 0 << english;
        QTest::newRow("moved to RS232, Russian")
            << QStringList{"rb_rs232_1"} << 1
            << QStringLiteral("Калибровки|Устройство переключено на другое подключение: его калибровки, "
                              "считанные через прежнее, не отправлены.");
        QTest::newRow("moved to RS232, Italian")
            << QStringList{"rb_rs232_1"} << 2
            << QStringLiteral("Calibrazioni|Il dispositivo è stato spostato su un'altra connessione: la sua "
                              "calibrazione, letta tramite quella precedente, non è stata inviata.");
        QTest::newRow("moved to RS232, other code") << QStringList{"rb_rs232_1"} << 5 << english;
        QTest::newRow("RS232, then USB again") << QStringList{"rb_rs232_1", "rb_USB_1"} << 0 << QString();
        QTest::newRow("another row moved") << QStringList{"rb_rs232_2", "rb_rs232_3"} << 0 << QString();
    }
    // The words read from the bench go back only over the link they were
    // read over: the dialog that moved the bench to another interface sends
    // them to no device that answers there, and says so in the panel's
    // language. Back where it was, or with only the other boards moved, the
    // bench gets them as ever.
    void aCalibrationGoesBackOnlyOverItsLink()
    {
        QFETCH(QStringList, clicks);
        QFETCH(int, language);
        QFETCH(QString, told);
        Bench bench(true);
        bench.panel->RxTxHandler();
        bench.panel->RxTxHandler();
        bench.panel->exchangeTimer()->setInterval(20);
        bench.panel->setLanguage(language);
        boxes().clear();
        bench.settings([&](Connection* dialog) {
            typeInto(dialog->findChild<QSpinBox*>("cal_dot_p1"), 111);
            for (const QString& button : clicks)
                dialog->findChild<QRadioButton*>(button)->click();
        });
        const bool sent = told.isEmpty();
        QCOMPARE(bench.boxTexts(), (sent ? QStringList() : QStringList{told}) + QStringList{kRestart});
        QCOMPARE(int(bench.stand->value(bench.board, "stored2").value_or(-1)), sent ? 111 : 100);
        QCOMPARE(bench.panel->request().calibrationWrite, uint16_t(0));
        QCOMPARE(exitCodes(), QList<int>{0});
    }

    void theHysteresisBoxAboveItsRange_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("written");
        QTest::newRow("left alone") << "none" << 30;
        QTest::newRow("the focus in the box as the dialog closes") << "focus" << 30;
        QTest::newRow("the shown 20 typed") << "type 20" << 20;
        QTest::newRow("another value typed") << "type 7" << 7;
        QTest::newRow("stepped down") << "step" << 19;
    }
    // A hysteresis of 30 shows as 20, the box's top; the bench keeps its 30
    // unless the operator changes the box, and typing the shown 20 there is
    // his choice too. The focus leaving the box as the dialog closes is not.
    void theHysteresisBoxAboveItsRange()
    {
        QFETCH(QString, edit);
        QFETCH(int, written);
        Bench bench(true);
        presetWords(*bench.stand, bench.board, {2048, 1, 100, 200, 300, 400, 30});
        bench.panel->RxTxHandler();
        bench.panel->RxTxHandler();
        bench.panel->exchangeTimer()->setInterval(20);
        int shown = -1;
        bool focused = false;
        bench.settings([&](Connection* dialog) {
            auto* box = dialog->findChild<QDoubleSpinBox*>("doubleSpinBox");
            shown = int(box->value());
            if (edit == "none")
                return;
            dialog->activateWindow();
            if (!QTest::qWaitForWindowActive(dialog))
                return;
            box->setFocus();
            focused = box->hasFocus();
            if (edit.startsWith("type ")) {
                box->selectAll();
                QTest::keyClicks(box, edit.mid(5));
            } else if (edit == "step") {
                QTest::keyClick(box, Qt::Key_Down);
            }
        });
        QCOMPARE(shown, 20);
        QCOMPARE(focused, edit != "none");
        QCOMPARE(int(bench.stand->value(bench.board, "stored6").value_or(-1)), written);
        QCOMPARE(int(bench.stand->value(bench.board, "stored2").value_or(-1)), 100);
        QCOMPARE(bench.boxTexts(), QStringList{kRestart});
    }

    // Tabbing through the calibration boxes leaves what the bench reported,
    // and the encoder list keeps a count it has no entry for.
    void tabbingThroughChangesNoDeviceValue()
    {
        Bench bench(true);
        presetWords(*bench.stand, bench.board, {1023, 0, 65000, 65535, 64001, 7, 30});
        bench.panel->RxTxHandler();
        bench.panel->RxTxHandler();
        QList<int> shown;
        bench.panel->exchangeTimer()->setInterval(20);
        bench.settings([&](Connection* dialog) {
            shown = shownWords(dialog);
            for (QSpinBox* box : dialog->findChildren<QSpinBox*>())
                emit box->editingFinished();
        });
        QCOMPARE(shown.mid(2), (QList<int>{65000, 65535, 64001, 7, 20}));
        QCOMPARE(int(bench.stand->value(bench.board, "stored0").value_or(-1)), 1023);
        QCOMPARE(int(bench.stand->value(bench.board, "stored2").value_or(-1)), 65000);
        QCOMPARE(int(bench.stand->value(bench.board, "stored3").value_or(-1)), 65535);
        QCOMPARE(int(bench.stand->value(bench.board, "stored6").value_or(-1)), 30);
        QCOMPARE(sharedDeviceConfig().encoderImpulseCnt, uint16_t(1023));
        QCOMPARE(bench.boxTexts().last(), kRestart);
    }

    void theMainWindowsTestBenchEntryRunsIt()
    {
        TempAppDir dir;
        dir.write("config.ini", "");
        dir.write("style.css", "");
        MainWindow window;
        bool shown = false;
        const ModalHook hook = whenModal<Connection>([&](Connection* dialog) {
            shown = dialog == window.tnvdPanel()->connection();
            dialog->close();
        });
        QAction* entry = window.menuBar()->actions().at(1)->menu()->actions().at(0);
        QCOMPARE(entry->text(), QStringLiteral("&TEST BENCH"));
        entry->trigger();
        QVERIFY(shown);
        QCOMPARE(exitCodes(), QList<int>{0});
        QCOMPARE(boxes().shown.last().request.text, QStringLiteral("Перезагрузите программу"));
    }
};

int main(int argc, char** argv)
{
    korvanetest::isolateEnvironment();
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--settings-child")
        return runSettingsChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    korvanetest::installSeams();
    TestTnvdSettings tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_tnvdsettings.moc"
