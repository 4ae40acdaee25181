#include "unit1.h"

#include "blockstream.h"
#include "flashboxes.h"
#include "imagefile.h"
#include "ui_unit1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRadioButton>
#include <QThread>
#include <QTimer>

using namespace korvflash;

static void initKorvflashResources()
{
    Q_INIT_RESOURCE(korvflash);
}

namespace {

void sleepMs(int ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

// WAIT stands out at 19 pixels. Where MS Sans Serif is a bitmap font
// without that size, a scalable sans of similar shape takes its place.
QFont waitFont(QFont font)
{
    font.setPixelSize(19);
    if (QFontInfo(font).pixelSize() != 19) {
        // Both the family and the family list: the form's list would win.
        font.setFamily(QStringLiteral("Arial"));
        font.setFamilies({QStringLiteral("Arial")});
    }
    return font;
}

// A failure's text with the board it happened to, when known.
QString aboutBoard(const QString& text, const QString& board)
{
    return board.isEmpty() ? text : text + QStringLiteral(": ") + board;
}

std::unique_ptr<QIODevice> openFromWorkingFolder(const QString& fileName)
{
    return openImageFile(QDir::current().absoluteFilePath(fileName));
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : TForm1(JvHidDeviceController::defaultLibraryPath(), parent)
{
}

TForm1::TForm1(const QString& hidapiPath, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TForm1>())
    , m_openImage(openFromWorkingFolder)
{
    initKorvflashResources();
    ui->setupUi(this);

    ui->Label2->setFont(waitFont(ui->Label2->font()));
    ui->Label2->hide();

    JvHidDeviceController1 = new JvHidDeviceController(hidapiPath, this);
    JvHidDeviceController1->setObjectName(QStringLiteral("JvHidDeviceController1"));
    JvHidDeviceController1->OnEnumerate = [this](const std::shared_ptr<JvHidDevice>& device, int index) {
        return JvHidDeviceController1Enumerate(device, index);
    };
    JvHidDeviceController1->OnListed = [this](const std::vector<std::shared_ptr<JvHidDevice>>& devices) {
        JvHidDeviceController1Listed(devices);
    };

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(ui->Button8, &QPushButton::clicked, this, &TForm1::Button8Click);
    Timer1->start();
    // Without hidapi no board can ever be found: say so once, as soon as
    // the window is up.
    if (!JvHidDeviceController1->isLoaded())
        QTimer::singleShot(0, this, &TForm1::tellMissingHidapi);
}

TForm1::~TForm1() = default;

const DeviceType* TForm1::chosenDevice() const
{
    for (const DeviceType& row : deviceTable()) {
        const auto* radio = findChild<QRadioButton*>(QLatin1String(row.radioButton));
        if (radio && radio->isChecked())
            return &row;
    }
    return nullptr;
}

void TForm1::Timer1Timer()
{
    runOperation(Operation::Poll);
}

bool TForm1::JvHidDeviceController1Enumerate(const std::shared_ptr<JvHidDevice>& device, int index)
{
    const DeviceType* chosen = chosenDevice();
    if (!chosen || device->vendorId() != chosen->vendorId || device->productId() != chosen->productId)
        return true;
    int started = -1;
    if (!m_started.isEmpty()) {
        // Not a board this reflash started, or a round nothing may go out in.
        started = index >= 0 && index < m_roundBoards.size() ? m_roundBoards[index] : -1;
        if (started < 0)
            return true;
    }
    CurrentDevice = device;
    FeatureLength = device->featureReportLength();
    m_reached << BoardIdentity{device->name(), device->serialNumber()};
    if (!exchangeWith(*device))
        m_failed << device->name();
    else if (started >= 0 && m_stepsSent >= 0)
        m_started.took(started);
    else if (started >= 0 && Operation(PendingOp) == Operation::ReadyQuery && DeviceReady)
        m_started.answeredReady(started);
    ui->Label60->setText(texts::connected);
    return true;
}

void TForm1::JvHidDeviceController1Listed(const std::vector<std::shared_ptr<JvHidDevice>>& devices)
{
    m_roundBoards.clear();
    if (m_started.isEmpty())
        return;
    // Which board is which is settled for the whole listing before anything
    // goes out: one board's serial number must not take the name of a
    // started board listed after it at its own path.
    QList<int> positions;
    const StartedBoards::Round round = m_started.meetRound(chosenAmong(devices, positions));
    m_alike = round.alike;
    m_otherSerial = round.otherSerial;
    const bool cannotTell = !m_alike.isEmpty() || !m_otherSerial.isEmpty();
    // A board met under a new path after the erase missed what went out
    // under its old one.
    if (!cannotTell && m_stepsSent >= 0)
        m_behind = m_started.behind(m_stepsSent);
    // The erase goes to a board only where it answered ready: one met
    // under a new path since is asked there first.
    if (!cannotTell && Operation(PendingOp) == Operation::Prepare)
        m_notReadyWhereMet = m_started.notReadyWhereMet();
    for (size_t i = 0; i < devices.size(); ++i)
        m_roundBoards << -1;
    if (cannotTell || !m_behind.isEmpty() || !m_notReadyWhereMet.isEmpty())
        return;
    for (int k = 0; k < positions.size(); ++k)
        m_roundBoards[positions[k]] = round.boards[k];
}

QList<BoardIdentity> TForm1::chosenAmong(const std::vector<std::shared_ptr<JvHidDevice>>& devices,
                                          QList<int>& positions) const
{
    const DeviceType* chosen = chosenDevice();
    QList<BoardIdentity> boards;
    for (int i = 0; chosen && i < int(devices.size()); ++i) {
        const JvHidDevice& device = *devices[size_t(i)];
        if (device.vendorId() == chosen->vendorId && device.productId() == chosen->productId) {
            boards << BoardIdentity{device.name(), device.serialNumber()};
            positions << i;
        }
    }
    return boards;
}

// Sends the pending operation to one board and reads its reply.
bool TForm1::exchangeWith(JvHidDevice& device)
{
    // A device with longer reports than the buffer still gets only what the
    // buffer holds, and never writes past it.
    const int length = FeatureReport::transferLength(FeatureLength);
    const auto op = Operation(PendingOp);

    FeatureReport::clearForTransfer(ReportBuffer);
    FeatureReport::fillRequest(ReportBuffer, op, quint16(BlockCounter - 1), ChunkBuffer);
    bool ok = device.setFeature(ReportBuffer.data(), length) >= 0;
    sleepMs(m_timings.afterSendMs);

    sleepMs(m_timings.aroundReadMs);
    FeatureReport::clearForTransfer(ReportBuffer);
    const int got = device.getFeature(ReportBuffer.data(), length);
    sleepMs(m_timings.aroundReadMs);
    // The board may restart as soon as it has the start command (into its
    // bootloader) or the finish command (into the new firmware), so a
    // missing reply to either is no failure.
    if (got < 0 && op != Operation::Start && op != Operation::Finish)
        ok = false;
    if (op == Operation::ReadyQuery) {
        DeviceReady = FeatureReport::hasReadinessAnswer(ReportBuffer, got) ? 1 : 0;
        if (!DeviceReady)
            m_notReady << device.name();
    }
    return ok;
}

// One operation reaches the boards only through an enumeration: every
// plugged board of the chosen type gets it.
TForm1::Outcome TForm1::runOperation(Operation op)
{
    PendingOp = int(op);
    m_reached.clear();
    m_failed.clear();
    m_notReady.clear();
    m_culprit.clear();
    m_alike.clear();
    m_otherSerial.clear();
    m_notReadyWhereMet.clear();
    m_behind.clear();
    JvHidDeviceController1->Enumerate();
    ui->Label60->setText(m_reached.isEmpty() ? texts::notConnected : texts::connected);
    if (!m_alike.isEmpty()) {
        m_culprit = m_alike.join(QStringLiteral(", "));
        return Outcome::BoardsAlike;
    }
    if (!m_otherSerial.isEmpty()) {
        m_culprit = m_otherSerial.join(QStringLiteral(", "));
        return Outcome::OtherSerial;
    }
    if (!m_behind.isEmpty()) {
        m_culprit = m_behind.join(QStringLiteral(", "));
        return Outcome::NotDone;
    }
    if (!m_notReadyWhereMet.isEmpty()) {
        m_culprit = m_notReadyWhereMet.join(QStringLiteral(", "));
        return Outcome::NotReadyWhereMet;
    }
    if (op == Operation::ReadyQuery)
        DeviceReady = !m_reached.isEmpty() && m_notReady.isEmpty() ? 1 : 0;
    if (!m_started.isEmpty()) {
        const QStringList missing = m_started.missing();
        if (!missing.isEmpty()) {
            m_culprit = missing.first();
            return Outcome::Disconnected;
        }
    }
    if (m_reached.isEmpty())
        return Outcome::Disconnected;
    if (!m_failed.isEmpty()) {
        m_culprit = m_failed.first();
        return Outcome::TransferFailed;
    }
    return Outcome::Ok;
}

TForm1::Outcome TForm1::runStep(Operation op)
{
    const Outcome outcome = runOperation(op);
    if (outcome == Outcome::Ok)
        ++m_stepsSent;
    return outcome;
}

void TForm1::Button8Click()
{
    if (m_flashing) {
        // During the ready wait the button is the way out.
        if (m_readyWaitRunning && !m_cancelRequested) {
            m_cancelRequested = true;
            emit cancelRequested();
        }
        return;
    }
    if (ui->Label60->text() == texts::notConnected) {
        showError(texts::notConnected);
        return;
    }
    const std::optional<QByteArray> image = loadImage(chosenDevice());
    if (!image)
        return;
    beginReflash();
    const Outcome outcome = runReflash(*image);
    endReflash();
    reportOutcome(outcome);
}

std::optional<QByteArray> TForm1::loadImage(const DeviceType* chosen)
{
    std::unique_ptr<QIODevice> file = chosen ? m_openImage(QString::fromLatin1(chosen->imageFile)) : nullptr;
    if (!file) {
        showError(texts::fileNotAvailable);
        return std::nullopt;
    }
    const FirmwareImage image = readImage(*file);
    file.reset();
    switch (image.problem) {
    case FirmwareImage::Problem::None: return image.bytes;
    case FirmwareImage::Problem::ReadFailed: showError(texts::fileReadError); break;
    // An empty image would have the board erased and given nothing.
    case FirmwareImage::Problem::Empty: showError(texts::fileEmpty); break;
    // The block index is 16 bits: a larger image would wrap it and
    // overwrite the start of the firmware.
    case FirmwareImage::Problem::TooLarge: showError(texts::fileTooLarge); break;
    }
    return std::nullopt;
}

TForm1::Outcome TForm1::runReflash(const QByteArray& image)
{
    Outcome outcome = runOperation(Operation::Start);
    if (outcome != Outcome::Ok)
        return outcome;
    // The boards that got the start command are the ones flashed, all of
    // them and no other: a board that turns up later was not started.
    m_started = StartedBoards(m_reached);
    pause(m_timings.startWaitMs);

    outcome = waitAndPrepare();
    if (outcome != Outcome::Ok)
        return outcome;
    pause(m_timings.prepareWaitMs);

    outcome = sendImage(image);
    if (outcome != Outcome::Ok)
        return outcome;
    pause(m_timings.closeWaitMs);

    outcome = runStep(Operation::Finish);
    if (outcome != Outcome::Ok)
        return outcome;
    // Done only when each started board took the erase, every block and
    // the finish.
    const QStringList behind = m_started.behind(m_stepsSent);
    if (!behind.isEmpty()) {
        m_culprit = behind.join(QStringLiteral(", "));
        return Outcome::NotDone;
    }
    return Outcome::Ok;
}

TForm1::Outcome TForm1::waitAndPrepare()
{
    const QDeadlineTimer deadline(m_timings.readyTimeoutMs);
    for (;;) {
        Outcome outcome = waitUntilReady(deadline);
        if (outcome != Outcome::Ok)
            return outcome;
        m_stepsSent = 0;
        outcome = runStep(Operation::Prepare);
        if (outcome != Outcome::NotReadyWhereMet)
            return outcome;
        // Back to asking: no step has gone out.
        m_stepsSent = -1;
        if (deadline.hasExpired())
            return Outcome::NotReady;
    }
}

TForm1::Outcome TForm1::waitUntilReady(const QDeadlineTimer& deadline)
{
    DeviceReady = 0;
    offerCancel(true);
    Outcome outcome = Outcome::Ok;
    for (;;) {
        // A board restarting into its bootloader is off the bus for a moment
        // and may lose a reply meanwhile: an absent board or a failed
        // exchange is asked again, until every started board answers ready
        // or time is up.
        const Outcome queried = runOperation(Operation::ReadyQuery);
        if (queried == Outcome::Ok && DeviceReady)
            break;
        // Which board is the started one will not clear up by asking again.
        if (queried == Outcome::BoardsAlike || queried == Outcome::OtherSerial) {
            outcome = queried;
            break;
        }
        if (!pause(m_timings.readyQueryPauseMs)) {
            outcome = Outcome::Cancelled;
            break;
        }
        if (deadline.hasExpired()) {
            outcome = Outcome::NotReady;
            m_culprit = boardsNotReady();
            break;
        }
    }
    offerCancel(false);
    return outcome;
}

// The started boards the last ready query did not hear ready from: those
// that answered otherwise or not at all, and those missing from the bus.
QString TForm1::boardsNotReady() const
{
    QStringList boards;
    for (const QString& board : m_notReady + m_failed + m_started.missing()) {
        if (!board.isEmpty() && !boards.contains(board))
            boards << board;
    }
    return boards.join(QStringLiteral(", "));
}

TForm1::Outcome TForm1::sendImage(const QByteArray& image)
{
    BlockStream stream(image);
    ImageBlock block;
    for (;;) {
        QCoreApplication::processEvents();
        if (!stream.next(block))
            return Outcome::Ok;
        ChunkBuffer = block.data;
        sleepMs(m_timings.beforeBlockMs);
        BlockCounter = block.counter;
        const Outcome sent = runStep(Operation::DataBlock);
        BlockCounter = block.counter + 1;
        if (sent != Outcome::Ok)
            return sent;
    }
}

// Waits `ms` while the window goes on answering; false when the operator
// cancelled during the wait.
bool TForm1::pause(int ms)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QCoreApplication::processEvents();
    while (!m_cancelRequested) {
        const qint64 left = ms - elapsed.elapsed();
        if (left <= 0)
            break;
        QEventLoop loop;
        QTimer::singleShot(int(left), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        connect(this, &TForm1::cancelRequested, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return !m_cancelRequested;
}

void TForm1::offerCancel(bool offered)
{
    m_readyWaitRunning = offered;
    m_cancelRequested = false;
    ui->Button8->setText(offered ? texts::cancel : texts::reflash);
    ui->Button8->setEnabled(offered);
}

void TForm1::beginReflash()
{
    m_flashing = true;
    Timer1->stop();
    ui->Button8->setEnabled(false);
    // The board and the image stay what they were when the reflash began.
    ui->GroupBox1->setEnabled(false);
    ui->Label2->show();
    QCoreApplication::processEvents();
}

void TForm1::endReflash()
{
    ui->Label2->hide();
    ui->Button8->setText(texts::reflash);
    ui->Button8->setEnabled(true);
    ui->GroupBox1->setEnabled(true);
    Timer1->start();
    m_flashing = false;
    m_readyWaitRunning = false;
    m_cancelRequested = false;
    m_started = StartedBoards();
    m_roundBoards.clear();
    m_stepsSent = -1;
}

void TForm1::reportOutcome(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Ok:
        showBox(this, {QMessageBox::Information, texts::information, texts::reflashDone});
        return;
    case Outcome::Disconnected: showError(aboutBoard(texts::deviceDisconnected, m_culprit)); return;
    case Outcome::TransferFailed: showError(aboutBoard(texts::transferFailed, m_culprit)); return;
    case Outcome::NotReady:
    case Outcome::NotReadyWhereMet: showError(aboutBoard(texts::deviceNotReady, m_culprit)); return;
    case Outcome::Cancelled: showError(texts::reflashCancelled); return;
    case Outcome::BoardsAlike: showError(aboutBoard(texts::boardsAlike, m_culprit)); return;
    case Outcome::OtherSerial: showError(aboutBoard(texts::otherSerial, m_culprit)); return;
    case Outcome::NotDone: showError(aboutBoard(texts::reflashNotDone, m_culprit)); return;
    }
}

void TForm1::showError(const QString& text)
{
    showBox(this, {QMessageBox::Critical, texts::error, text});
}

void TForm1::tellMissingHidapi()
{
    QString text = texts::hidapiMissing + JvHidDeviceController1->libraryFile();
    if (!JvHidDeviceController1->loadError().isEmpty())
        text += QStringLiteral("\n") + JvHidDeviceController1->loadError();
    showError(text);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Closing in the middle would leave the board with half an image.
    if (m_flashing) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

namespace korvflash {

void registerFormFont()
{
    const QString family = QStringLiteral("MS Sans Serif");
    if (QFontDatabase().families().contains(family))
        return;
    const QString path = QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf");
    if (QFileInfo::exists(path))
        QFontDatabase::addApplicationFont(path);
}

void prepareApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("boorloader V1.0"));
    registerFormFont();
}

} // namespace korvflash
