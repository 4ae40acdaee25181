// Writes the seed corpora of the fuzz targets: real replies made by the
// simulated stand's boards (written from the block tables on their own, so
// they are what a board sends, not what Korvane expects), and plan files and
// databases like those of the plan tests, "CP_GRAPH.csv" files as the CP
// graph dialog writes them, and INI files like the tests' fixtures. Each seed is a file
// <corpus>/<target>/seed-<what>; writing again replaces the seeds and leaves
// the inputs the fuzzer added. Run through scripts/fuzz-seeds.sh.
//
// A new target's seeds: a function returning its named inputs, and one line
// in kTargets.

#include "board.h"
#include "cpfm/cpfmblocks.h"
#include "cpfm/cpfmcalibration.h"
#include "cptester/cptesterblocks.h"
#include "testplan/cpgraphcurve.h"
#include "testplan/planfixtures.h"
#include "tnvd/tnvdblocks.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <utility>
#include <vector>

using namespace planfixtures;

namespace {

using Seeds = std::vector<std::pair<const char*, QByteArray>>;
using Inputs = std::map<std::string, double>;

// Copies every byte of a simulator buffer into a QByteArray of the same length, so replies can go
// to QFile and to damaged(); the length is narrowed to int.
QByteArray toQ(const sim::Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
}

// The reverse of toQ: builds a simulator buffer from the whole QByteArray, so a request encoded by
// the Qt-side block types can be handed to a board.
sim::Bytes fromQ(const QByteArray& bytes)
{
    return sim::Bytes(bytes.begin(), bytes.end());
}

// A fresh board of `kind` with `inputs`, asked once: the first exchange of a
// board advances no physics, so a seed comes out the same every time.
std::unique_ptr<sim::Board> board(const char* kind, const Inputs& inputs)
{
    // Each call makes a new board, so no seed depends on what an earlier seed asked of a board.
    std::unique_ptr<sim::Board> made = sim::makeBoard(kind);
    // std::map hands the inputs over in the sorted order of their keys, whatever order the
    // initializer lists them in.
    for (const auto& input : inputs)
        made->setInput(input.first, input.second);
    return made;
}

// The serial frame a board sends back for `request`.
QByteArray serialReply(const char* kind, const Inputs& inputs, const QByteArray& request)
{
    // The board lives only until the end of this statement: it answers the raw request once, and
    // its answer is wrapped in a serial frame.
    return toQ(sim::serialFrame(board(kind, inputs)->answer(fromQ(request))));
}

// The 256-byte feature report a board gives back for `request`.
QByteArray usbReply(const char* kind, const Inputs& inputs, const QByteArray& request)
{
    // The report starts as all zero bytes; bytes 1 and 2 get fixed values and the request is
    // copied in from index 3. Because replace swaps request.size() bytes for as many, the report
    // keeps its length: a 40-byte request fills indices 3 to 42 and the rest stays zero.
    QByteArray report(int(sim::kReportSize), '\0');
    report[1] = char(0xFF);
    report[2] = char(0x01);
    report.replace(3, request.size(), request);
    return toQ(board(kind, inputs)->answerReport(fromQ(report)));
}

// The copy is taken by value, so the caller's reply is left whole. XOR with 0x40 changes one bit,
// so 0x31 becomes 0x71, and a second call at the same index restores the byte. `at` must lie
// inside the array.
QByteArray damaged(QByteArray bytes, int at)
{
    bytes[at] = char(bytes.at(at) ^ 0x40);
    return bytes;
}

// ---- the test bench and the flow meter

const Inputs kBenchQuiet{{"temperature", 21.5}};
// These inputs feed the stop-and-tank seeds, where the alarm board answers the same poll as the
// quiet one.
const Inputs kBenchAlarm{{"temperature", -3.5}, {"stop", 1}, {"tankMinimum", 1}, {"PZ7", 35999}};

// Only the two temperature fields are set; every other field keeps its default. The same poll
// serves the quiet and alarm seeds and the echo board's frame.
QByteArray benchPoll()
{
    TnvdRequest request;
    request.temperature = 40;
    request.temperatureCopy = 40;
    return request.encode();
}

// Running, zeroing the angle and writing the calibration: the board echoes
// all three.
QByteArray benchCommands()
{
    TnvdRequest request;
    request.run = 1;
    request.direction = 1;
    request.rpm = 1500;
    request.shieldOpen = 1;
    request.cycles = 200;
    request.temperature = 55;
    request.angleZero = 1;
    request.fuelPump = 1;
    request.pressure1 = 1200;
    request.pressure2 = 800;
    request.calibrationWrite = 1;
    request.encoderImpulses = 3600;
    request.sensorType = 1;
    request.calPoint1 = 100;
    request.calValue1 = 2000;
    request.calPoint2 = 500;
    request.calValue2 = 9000;
    request.hysteresis = 2;
    request.temperatureCopy = 55;
    // The temperature copy carries the same value as the temperature, as in benchPoll.
    return request.encode();
}

// Both meter input sets give noise as 0; the second also moves the flow to the second sensor and
// sets signed temperatures with two decimals.
const Inputs kMeterSteady{{"noise", 0}};
const Inputs kMeterSecondSensor{{"noise", 0}, {"sensor", 1}, {"flow1", 0}, {"flow1Second", 250000},
                                {"temperature1", -12.34}, {"temperature2", 99.99}};

QByteArray meterPoll()
{
    // A default-constructed request, encoded with every field at its default.
    return CPFmRequest().encode();
}

QByteArray meterCalibrationWrite()
{
    // Command 1 with the calibration words 100, 200, 300 and so on: word 0 gets 100, word 3 gets
    // 400, so no two words are equal.
    CPFmRequest request;
    request.command = 1;
    for (int word = 0; word < kCPFmCalibrationWords; ++word)
        request.calibration[size_t(word)] = uint16_t(100 * (word + 1));
    return request.encode();
}

// The quiet serial and USB replies are built once and reused for the truncated seed and for the
// seed with one flipped byte.
Seeds benchStatus()
{
    const QByteArray serial = serialReply("tnvd", kBenchQuiet, benchPoll());
    // The bad-crc8 seed flips the byte at index TnvdStatus::size + 1 of this report; the rest of
    // the report is left as the board gave it.
    const QByteArray usb = usbReply("tnvd", kBenchQuiet, benchPoll());
    return {
        {"serial-poll", serial},
        {"serial-commands", serialReply("tnvd", kBenchQuiet, benchCommands())},
        {"serial-stop-and-tank", serialReply("tnvd", kBenchAlarm, benchPoll())},
        {"serial-one-byte-short", serial.left(serial.size() - 1)},
        {"usb-poll", usb},
        {"usb-commands", usbReply("tnvd", kBenchQuiet, benchCommands())},
        {"usb-stop-and-tank", usbReply("tnvd", kBenchAlarm, benchPoll())},
        {"usb-bad-crc8", damaged(usb, 2 + TnvdStatus::size - 1)},
    };
}

Seeds meterStatus()
{
    // The serial-longer seed appends three bytes after a complete frame, and the bad-crc8 seed
    // flips the byte at index CPFmStatus::size + 1 of the USB report.
    const QByteArray serial = serialReply("cpfm", kMeterSteady, meterPoll());
    const QByteArray usb = usbReply("cpfm", kMeterSteady, meterPoll());
    return {
        {"serial-poll", serial},
        {"serial-calibration-write", serialReply("cpfm", kMeterSteady, meterCalibrationWrite())},
        {"serial-second-sensor", serialReply("cpfm", kMeterSecondSensor, meterPoll())},
        {"serial-longer", serial + QByteArray("\xFF\x01\x00", 3)},
        {"serial-one-byte-short", serial.left(serial.size() - 1)},
        {"usb-poll", usb},
        {"usb-calibration-write", usbReply("cpfm", kMeterSteady, meterCalibrationWrite())},
        {"usb-second-sensor", usbReply("cpfm", kMeterSecondSensor, meterPoll())},
        {"usb-bad-crc8", damaged(usb, 2 + CPFmStatus::size - 1)},
    };
}

// Frames from three board kinds, plus a frame with no payload. bad-crc-high flips the
// second-to-last byte of the bench frame and bad-crc-low the last byte of the meter frame. split
// keeps the first 40 bytes of the bench frame, and two-frames puts two whole frames back to back.
Seeds serialFrames()
{
    const QByteArray bench = serialReply("tnvd", kBenchQuiet, benchCommands());
    const QByteArray meter = serialReply("cpfm", kMeterSteady, meterPoll());
    const QByteArray echo = serialReply("echo", {}, benchPoll());
    return {
        {"bench", bench},
        {"meter", meter},
        {"echo", echo},
        {"empty-payload", toQ(sim::serialFrame({}))},
        {"bad-crc-high", damaged(bench, bench.size() - 2)},
        {"bad-crc-low", damaged(meter, meter.size() - 1)},
        {"split", bench.left(40)},
        {"two-frames", meter + echo},
        {"too-short", QByteArray("\xFF\x01", 2)},
    };
}

// ---- plan files and databases

Seeds planFiles()
{
    // Starts from a valid two-step editor plan and overwrites single fields with negative, very
    // large, non-numeric and NaN texts, so the rest of each step stays well-formed.
    TestPlanSteps odd = editorPlan(QStringLiteral("Odd values"), 2);
    setStepField(odd[0], PlanField::rpm, QStringLiteral("-5"));
    setStepField(odd[0], PlanField::flow1Nominal, QStringLiteral("1e308"));
    setStepField(odd[0], PlanField::temperature, QStringLiteral("abc"));
    setStepField(odd[0], PlanField::stepTime, QStringLiteral("99999999999999999999"));
    setStepField(odd[1], PlanField::highPressureMpa, QStringLiteral("4294967296"));
    setStepField(odd[1], PlanField::lp1Current, QStringLiteral("nan"));
    setStepField(odd[1], PlanField::rotation, QStringLiteral("Left"));

    const QByteArray threeSteps = planBytes(editorPlan(QStringLiteral("Pump1"), 3));
    // The same three steps with each LF turned into CR LF.
    QByteArray crlf = threeSteps;
    crlf.replace("\n", "\r\n");
    QByteArray zeroAndBlank = planBytes(editorPlan(QStringLiteral("Pump2"), 1));
    // The length 6 is given because a plain literal would end at its zero byte; the six bytes go
    // in at offset 20.
    zeroAndBlank.insert(20, QByteArray("\0tail,", 6));
    // Two LFs make a blank line, and the last line has no line break after it.
    zeroAndBlank += "\n\nlast,without,comma";

    return {
        {"editor-three-steps", threeSteps},
        {"editor-crlf", crlf},
        {"odd-values", planBytes(odd)},
        {"first-step-119-fields", planBytes({numberedStep(119), numberedStep()})},
        {"later-step-short", planBytes({numberedStep(), numberedStep(5)})},
        {"unusable-name", planBytes({editorStep(QStringLiteral("s"), QStringLiteral("../up"))})},
        {"zero-byte-and-blank-lines", zeroAndBlank},
        {"utf8-names", planBytes(editorPlan(QString::fromUtf8("Насос Pompa"), 1))},
    };
}

Seeds planDatabases()
{
    // The third injector row has an empty id.
    const QByteArray injectors = injectorDatabase(
        {injectorRow("1", "0445010001", "CP1"), injectorRow("2", "0445020002", "CR/CP2 L"),
         injectorRow("", "0445030003", "HP0")});
    // The ids "1 2" and "12" differ only by the space.
    const QByteArray plans = planDatabase({planRow("1 2", "zme takt", "", ""), planRow("2", "zero", "350", "120"),
                                           planRow("12", "full load", "400")});
    // Rows that serve as injectors and as plan steps at once: an id in field
    // 0, ids in 1, part number and test type in 11 and 13, pressures in 50
    // and 52.
    QList<QByteArray> both;
    // Three rows, each PlanField::reversePressure + 1 fields wide. For i = 2 they hold id 2,
    // injector ids "2 12", swap pressure 200 and reverse pressure 10 * i = 20. Row 1 leaves the
    // swap pressure empty, so the first swap pressure comes from a later row.
    for (int i = 1; i <= 3; ++i)
        both << databaseRow({{InjectorField::id, QString::number(i)},
                             {PlanField::injectorIds, QStringLiteral("%1 %2").arg(i).arg(i + 10)},
                             {PlanField::stepName, QStringLiteral("step %1").arg(i)},
                             {InjectorField::partNumber, QStringLiteral("04450%1").arg(i)},
                             {InjectorField::testType, QStringLiteral("CR/CP2")},
                             {PlanField::swapPressure, i > 1 ? QString::number(100 * i) : QString()},
                             {PlanField::reversePressure, QString::number(10 * i)}},
                            PlanField::reversePressure + 1);
    // The explicit length of 25 keeps the zero byte and the text after it, which a plain literal
    // would drop.
    QByteArray zeroByte = injectorDatabase({QByteArray("1,,,,,,,,,,,P1,,T1\0tail,x", 25)});
    // header-only passes no rows at all, and blank-lines wraps one injector row in empty rows.
    return {
        {"injectors", injectors},
        {"injectors-crlf", injectorDatabase({injectorRow("7", "0986", "CP3")}, "\r\n")},
        {"plans", plans},
        {"plans-crlf", planDatabase({planRow("7", "step", "1", "2")}, "\r\n")},
        {"rows-of-both", planDatabase(both)},
        {"header-only", planDatabase({})},
        {"zero-byte", zeroByte},
        {"blank-lines", injectorDatabase({"", injectorRow("3", "P3", "T3"), ""})},
    };
}

// ---- the CP tester

const Inputs kTesterRunning{{"rpm", 1000}, {"baseline", 350}, {"lag", 0}};
// No inputs: the board runs on its own defaults.
const Inputs kTesterStanding{};

QByteArray testerPoll()
{
    CPTesterRequest request;
    request.hpPressure = 800;
    request.lp1Pwm = 1000;
    request.lp1Current = 120;
    request.lp1Mode = 1;
    request.lp2Pwm = 1000;
    request.lp2Duty = 30;
    request.flags = 1;
    return request.encode();
}

QByteArray testerCalibrationWrite()
{
    CPTesterRequest request;
    request.calibrationWrite = 1;
    for (int word = 0; word < kCPTesterCalibrationWords; ++word)
        request.calibration[size_t(word)] = uint16_t(1000 * (word + 1));
    return request.encode();
}

// Unlike the bench and meter seeds, these damaged and cut replies come from the board itself,
// through inputs such as statusBytes, badCrc8 and zeroed, rather than from damaged() or left().
Seeds testerStatus()
{
    const QByteArray serial = serialReply("cptester", kTesterRunning, testerPoll());
    const QByteArray usb = usbReply("cptester", kTesterRunning, testerPoll());
    return {
        {"serial-poll", serial},
        {"serial-standing", serialReply("cptester", kTesterStanding, testerPoll())},
        {"serial-calibration-write", serialReply("cptester", {{"acknowledge", 1}}, testerCalibrationWrite())},
        {"serial-longer", serial + QByteArray("\xFF\x01\x00", 3)},
        {"serial-one-byte-short", serial.left(serial.size() - 1)},
        {"serial-status-cut", serialReply("cptester", {{"statusBytes", 30}}, testerPoll())},
        {"usb-poll", usb},
        {"usb-calibration-write", usbReply("cptester", {{"acknowledge", 1}}, testerCalibrationWrite())},
        {"usb-bad-crc8", usbReply("cptester", {{"badCrc8", 1}}, testerPoll())},
        {"usb-zeroed", usbReply("cptester", {{"zeroed", 1}}, testerPoll())},
    };
}

Seeds testerGraphPages()
{
    const Inputs ramp{{"ramp", 1}};
    const Inputs ripple{{"rpm", 600}, {"baseline", 900}, {"ripple", 40}};
    const Inputs shortPage{{"ramp", 1}, {"pageSamples", 60}};
    // usb-as-counted keeps only the first 4 + 2 * samplesPerPage bytes of this page-0 reply.
    const QByteArray usb = usbReply("cptester", ramp, CPTesterGraph::pageRequest(600, 0));
    return {
        {"serial-page-0", serialReply("cptester", ramp, CPTesterGraph::pageRequest(600, 0))},
        {"serial-page-1", serialReply("cptester", ripple, CPTesterGraph::pageRequest(600, 1))},
        {"serial-short-page", serialReply("cptester", shortPage, CPTesterGraph::pageRequest(600, 0))},
        {"usb-page-0", usb},
        {"usb-page-1", usbReply("cptester", ripple, CPTesterGraph::pageRequest(1200, 1))},
        {"usb-as-counted", usb.left(4 + 2 * CPTesterGraph::samplesPerPage)},
        {"usb-short-page", usbReply("cptester", shortPage, CPTesterGraph::pageRequest(600, 1))},
    };
}

// ---- files read back from the application folder

// A curve of `count` samples as the CP graph dialog writes it: positions on
// the position axis, pressures smoothed as the dialog smooths them.
QByteArray curveFileBlock(int count, double level, double ripple)
{
    // Positions start as 0 to count - 1, and values follow level + ripple * sin(i / 8). With level
    // 800 and ripple 30 the first value is 800, and none leaves 770 to 830 before smoothing.
    QVector<double> positions;
    QVector<double> values;
    for (int i = 0; i < count; ++i) {
        positions << i;
        values << level + ripple * std::sin(i / 8.0);
    }
    // Both scaling and smoothing change the vectors in place, so they must run before curveBlock
    // turns them into text.
    cpgraph::scalePositions(positions);
    cpgraph::smoothForward(values);
    return cpgraph::curveBlock(positions, values);
}

// Curve n sits at level 800 + 50 * n: 800, 850, 900 and so on, each with ripple 30.
QByteArray curveFile(int curves, int count)
{
    QByteArray file;
    for (int curve = 0; curve < curves; ++curve)
        file += curveFileBlock(count, 800 + 50 * curve, 30);
    return file;
}

Seeds cpGraphFiles()
{
    QByteArray crlf = curveFile(6, 250);
    crlf.replace("\n", "\r\n");
    // Inside this function the local `damaged` hides the function damaged(), so the function
    // cannot be called here. The text line goes in 60 bytes before the end of the file.
    QByteArray damaged = curveFile(5, 250) + curveFileBlock(40, 1200, 10);
    damaged.insert(damaged.size() - 60, "pressure lost\n");
    return {
        {"six-curves", curveFile(6, 250)},
        {"seven-curves", curveFile(7, 250)},
        {"five-curves", curveFile(5, 250)},
        {"short-sixth", curveFile(5, 250) + curveFileBlock(15, 1000, 300)},
        {"flat-sixth", curveFile(5, 250) + curveFileBlock(250, 1000, 0)},
        {"crlf", crlf},
        {"damaged-line", damaged},
        {"numbers-as-c-reads-them",
         curveFile(5, 3) + "a,  12.5kPa\nb,\nc,  +3e2\nd, -7\ne,  nan\nf,  1e999\ng,  -1e308\nh,  1e308\nend\n"},
        {"without-end-lines", curveFile(1, 600).replace("end\n", "")},
    };
}

// Gives "[group]" and a line break, then `lines` as they are; each line must bring its own line
// break.
QByteArray iniFile(const char* group, const QByteArray& lines)
{
    return QByteArray("[") + group + "]\n" + lines;
}

// as-written puts STYLE before any group and separates groups with blank lines; no-group has a
// CPFM group but no TNVD group.
Seeds benchConfigs()
{
    return {
        {"as-written", QByteArray("STYLE=Fusion\n\n")
                           + iniFile("TNVD", "INTERFACE=USB\nSEND_TIMEOUT=150\nCONNECT_CHECK_TIMEOUT=5000\n"
                                             "PRESS_BUTT_TIMEOUT=150\nSTATUSBAR_TIMEOUT=6000\n"
                                             "TERMO_SENSOR_TYPE=1\nENCODER_IMPULSE_CNT=2048\n"
                                             "CHECKBOX_COM_TNVD=ttyUSB0\n")
                           + "\n" + iniFile("SETTING_FOR_ALL", "LANGUAGE_SET=1\nTNVD_WINDOW_ON=true\n")},
        {"out-of-range", iniFile("TNVD", "SEND_TIMEOUT=65537\nCONNECT_CHECK_TIMEOUT=0\nPRESS_BUTT_TIMEOUT=-5\n"
                                         "STATUSBAR_TIMEOUT=64001\nTERMO_SENSOR_TYPE=257\n"
                                         "ENCODER_IMPULSE_CNT=67584\n")},
        {"odd-texts", iniFile("TNVD", "INTERFACE=\"com \"\nSEND_TIMEOUT=fast\nSTATUSBAR_TIMEOUT= 2500 \n"
                                      "CONNECT_CHECK_TIMEOUT=1, 2\nPRESS_BUTT_TIMEOUT=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n")},
        {"unknown-style", QByteArray("STYLE=NoSuchStyle\n") + iniFile("TNVD", "SEND_TIMEOUT=64000\n")},
        {"no-group", QByteArray("STYLE=Fusion\n[CPFM]\nX=1\n")},
    };
}

Seeds benchDefaults()
{
    return {
        {"every-key", iniFile("TNVD", "CDOT_P1=100\nCDOT_P2=200\nCDATA_P1=300\nCDATA_P2=400\nDIFF_TEMP=5\n"
                                      "ENC_CNT=2048\n")},
        {"some-damaged", iniFile("TNVD", "CDOT_P1=abc\nENC_CNT=\nDIFF_TEMP=4\nCDATA_P2=-1\n")},
        {"kept-in-16-bits", iniFile("TNVD", "CDOT_P1=65000\nCDATA_P1=70000\nCDOT_P2=18446744073709551615\n")},
        {"no-group", iniFile("OTHER", "CDOT_P1=1\n")},
    };
}

// Keys come from cpfmWordRule(i).key, and values are first + 10 * i: meterWords(500) gives 500,
// 510, 520 and so on.
QByteArray meterWords(int first)
{
    QByteArray lines;
    for (int i = 0; i < kCPFmCalibrationWords; ++i)
        lines += QByteArray(cpfmWordRule(i).key) + "=" + QByteArray::number(first + 10 * i) + "\n";
    return lines;
}

Seeds meterCalibrations()
{
    return {
        {"config-as-written", iniFile("SETTING_FOR_ALL", "CPFM_WINDOW_ON=true\n") + "\n"
                                  + iniFile(kCPFmGroup, meterWords(500))},
        {"factory-file", iniFile(kCPFmGroup, meterWords(1000))},
        {"edges", iniFile(kCPFmGroup, "FLOW1_IMP=0\nFLOW1_IMP3=0\nFLOW1_IMP4=64000\nFLOW2_IMP=64001\n"
                                      "FLOW1_SWITCH=1\nFLOW2_IMP2=70000\nFLOW3_IMP=4294967796\n"
                                      "FLOW3_IMP2=-3\nFLOW3_IMP3=12abc\nFLOW3_IMP4= 700 \n")},
        {"no-group", iniFile("TNVD", meterWords(100))},
    };
}

// The array holds twelve keys, so the loop relies on kCPTesterCalibrationWords being at most
// twelve. Values are first + i, one apart.
QByteArray testerWords(int first)
{
    static const char* const keys[] = {"PRESS_CDOT_P1", "PRESS_CDATA_P1", "PRESS_CDOT_P2", "PRESS_CDATA_P2",
                                       "CURR1_CDOT_P1", "CURR1_CDATA_P1", "CURR1_CDOT_P2", "CURR1_CDATA_P2",
                                       "CURR2_CDOT_P1", "CURR2_CDATA_P1", "CURR2_CDOT_P2", "CURR2_CDATA_P2"};
    QByteArray lines;
    for (int i = 0; i < kCPTesterCalibrationWords; ++i)
        lines += QByteArray(keys[i]) + "=" + QByteArray::number(first + i) + "\n";
    return lines;
}

Seeds testerSettings()
{
    return {
        {"display-flags", iniFile("CPTESTER", "CHECKBOX_ANGL_ON=true\nCHECKBOX_RPMS_ON=false\nCHECKBOX_TEMP_ON=true\n"
                                              "CHECKBOX_TANK_ON=false\nCHECKBOX_LEVEL_ON=true\n"
                                              "CHECKBOX_LOWPRESSPUMP_ON=1\n")},
        {"factory-file", iniFile("CPTESTER", "HP_PWM=1000\nLP1_PWM=2000\nLP2_PWM=3000\n" + testerWords(101))},
        {"out-of-range", iniFile("CPTESTER", "HP_PWM=0\nLP1_PWM=70000\nLP2_PWM=64000\nCURR2_CDATA_P2=70000\n"
                                             "PRESS_CDATA_P1=12abc\nPRESS_CDOT_P1=64001\n")},
        {"both", iniFile("CPTESTER", "HP_PWM=1\nLP1_PWM=64001\nLP2_PWM=-3\nCHECKBOX_TANK_ON= TRUE \n"
                                     "CHECKBOX_LEVEL_ON=yes\n" + testerWords(65530))},
        {"other-group", iniFile("TNVD", "HP_PWM=2000\nPRESS_CDOT_P1=5\nCHECKBOX_TANK_ON=true\n")},
    };
}

// Each name is the folder the target's seeds go into, and its function is called once per run, in
// this order.
const std::vector<std::pair<const char*, std::function<Seeds()>>> kTargets = {
    {"serial_frame", serialFrames},
    {"tnvd_status", benchStatus},
    {"cpfm_status", meterStatus},
    {"plan_file", planFiles},
    {"plan_database", planDatabases},
    {"cptester_status", testerStatus},
    {"cptester_graph", testerGraphPages},
    {"cp_graph_csv", cpGraphFiles},
    {"tnvd_config", benchConfigs},
    {"tnvd_defaults", benchDefaults},
    {"cpfm_calibration", meterCalibrations},
    {"cptester_settings", testerSettings},
};

// The "seed-" prefix sets these files apart from the inputs the fuzzer added. A short write counts
// as a failure like a failed open.
bool writeSeed(const QString& folder, const char* name, const QByteArray& bytes)
{
    QFile file(folder + QStringLiteral("/seed-") + QLatin1String(name));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly one argument. A wrong call exits with 2 and a failed folder or file with 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (const auto& target : kTargets) {
        const QString folder = root + QLatin1Char('/') + QLatin1String(target.first);
        // mkpath also makes missing parent folders and succeeds when the folder is already there.
        if (!QDir().mkpath(folder)) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(folder));
            return 1;
        }
        const Seeds seeds = target.second();
        for (const auto& seed : seeds) {
            // The first failure stops the run, so the seeds of earlier targets stay written.
            if (!writeSeed(folder, seed.first, seed.second)) {
                std::fprintf(stderr, "cannot write a seed of %s\n", target.first);
                return 1;
            }
        }
        std::printf("%s: %zu seeds\n", target.first, seeds.size());
    }
    return 0;
}
