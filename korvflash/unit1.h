#pragma once
// The flasher's one window: pick a board, watch whether it is plugged in,
// and send it a firmware image through its bootloader.

#include "devicetable.h"
#include "featurereport.h"
#include "hidcontroller.h"
#include "startedboards.h"

#include <QDeadlineTimer>
#include <QIODevice>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QTimer;
namespace Ui {
class TForm1;
}

namespace korvflash {

// The reflash's waits. The defaults are what the bootloader needs; tests
// shorten them.
struct FlashTimings {
    int startWaitMs = 2000;        // the bootloader takes over after the start command
    int readyQueryPauseMs = 100;   // between two ready queries
    int readyTimeoutMs = 30000;    // give up on a board that never says ready
    int prepareWaitMs = 1000;      // the bootloader erases after the prepare command
    int closeWaitMs = 500;         // before the finish command
    // Inside each exchange with a board: after the report goes out, around
    // the reading of its reply, and before each data block.
    int afterSendMs = 10;
    int aroundReadMs = 1;
    int beforeBlockMs = 1;
};

// Opens a firmware image for reading, or gives nullptr.
using ImageOpener = std::function<std::unique_ptr<QIODevice>(const QString& fileName)>;

// The messages of the window, in one place.
namespace texts {
inline const QString connected = QStringLiteral("CONNECTED");
inline const QString notConnected = QStringLiteral("NOT CONNECTED");
inline const QString error = QStringLiteral("Error");
inline const QString information = QStringLiteral("Information");
inline const QString fileNotAvailable = QStringLiteral("file not available");
inline const QString fileTooLarge = QStringLiteral("file too large");
inline const QString fileEmpty = QStringLiteral("file empty");
inline const QString fileReadError = QStringLiteral("file read error");
inline const QString deviceNotReady = QStringLiteral("device not ready");
inline const QString deviceDisconnected = QStringLiteral("device disconnected");
inline const QString transferFailed = QStringLiteral("transfer failed");
inline const QString hidapiMissing = QStringLiteral("USB library not loaded: ");
inline const QString reflashCancelled = QStringLiteral("reflash cancelled");
inline const QString reflashDone = QStringLiteral("reflash done");
inline const QString boardsAlike =
    QStringLiteral("reflash stopped, two boards could be the started one and korvflash cannot tell which");
inline const QString otherSerial = QStringLiteral(
    "reflash stopped, the board at a started board's path now reports another serial number (or none) and "
    "korvflash cannot tell whether it is the started one");
inline const QString reflashNotDone =
    QStringLiteral("reflash not done, the board was erased and did not get the whole image");
inline const QString reflash = QStringLiteral("reflash");
inline const QString cancel = QStringLiteral("Cancel");
} // namespace texts

} // namespace korvflash

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    // `hidapiPath` is hidapi without prefix and suffix ("<folder>/hidapi").
    explicit TForm1(const QString& hidapiPath, QWidget* parent = nullptr);
    ~TForm1() override;

    void setTimings(const korvflash::FlashTimings& timings) { m_timings = timings; }
    void setImageOpener(korvflash::ImageOpener opener) { m_openImage = std::move(opener); }
    bool reflashRunning() const { return m_flashing; }

    // The window's event handlers.
    void Timer1Timer();
    bool JvHidDeviceController1Enumerate(const std::shared_ptr<korvflash::JvHidDevice>& device, int index);
    // Before the devices are met one by one: during a reflash, which
    // started board each listed board is.
    void JvHidDeviceController1Listed(const std::vector<std::shared_ptr<korvflash::JvHidDevice>>& devices);
    void Button8Click();

signals:
    void cancelRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Outcome {
        Ok,
        Disconnected,
        TransferFailed,
        NotReady,
        Cancelled,
        BoardsAlike,
        OtherSerial,
        NotDone,
        // Nothing went out: a board must answer ready where it is now first.
        NotReadyWhereMet,
    };

    const korvflash::DeviceType* chosenDevice() const;
    // The listed boards of the chosen type, and where each is in the list.
    QList<korvflash::BoardIdentity> chosenAmong(const std::vector<std::shared_ptr<korvflash::JvHidDevice>>& devices,
                                                QList<int>& positions) const;
    // False when a transfer to the board failed.
    bool exchangeWith(korvflash::JvHidDevice& device);
    Outcome runOperation(korvflash::Operation op);
    // One step from the erase to the finish, which every started board
    // must take.
    Outcome runStep(korvflash::Operation op);
    // The chosen board's image, read whole; its box when it cannot be sent.
    std::optional<QByteArray> loadImage(const korvflash::DeviceType* chosen);
    Outcome runReflash(const QByteArray& image);
    // Until every started board answers ready, or `deadline` passes.
    Outcome waitUntilReady(const QDeadlineTimer& deadline);
    // The ready wait and the erase: the erase goes out only when every
    // started board answered ready under the path it is met at.
    Outcome waitAndPrepare();
    QString boardsNotReady() const;
    Outcome sendImage(const QByteArray& image);
    bool pause(int ms);
    void offerCancel(bool offered);
    void beginReflash();
    void endReflash();
    void reportOutcome(Outcome outcome);
    void showError(const QString& text);
    void tellMissingHidapi();

    std::unique_ptr<Ui::TForm1> ui;
    QTimer* Timer1 = nullptr;
    korvflash::JvHidDeviceController* JvHidDeviceController1 = nullptr;

    int PendingOp = 0;
    std::shared_ptr<korvflash::JvHidDevice> CurrentDevice;
    int FeatureLength = 0;
    korvflash::ReportBytes ReportBuffer{};
    korvflash::ChunkBytes ChunkBuffer{};
    int BlockCounter = 0;
    int DeviceReady = 0;

    // What the last enumeration found: the boards of the chosen type it
    // reached, those a transfer to failed, and those that did not answer
    // ready (by name).
    QList<korvflash::BoardIdentity> m_reached;
    QStringList m_failed;
    QStringList m_notReady;
    // From the start command on, the boards being flashed (none before):
    // operations go to them only, each known as itself, and each must answer
    // to the end. The start goes on only when it reached a board.
    korvflash::StartedBoards m_started;
    // This enumeration's boards: for each listed device, the started board
    // it is (-1: none); and why nothing may go to any of them, if so.
    QList<int> m_roundBoards;
    QStringList m_alike;
    QStringList m_otherSerial;
    QStringList m_notReadyWhereMet;
    QStringList m_behind;
    // From the prepare on, how many steps (the erase, the blocks, the
    // finish) have gone out so far, each counted once however many boards
    // took it: every started board must have taken as many. -1 before.
    int m_stepsSent = -1;
    // The board (or boards) a failed reflash is told about.
    QString m_culprit;

    bool m_flashing = false;
    bool m_readyWaitRunning = false;
    bool m_cancelRequested = false;
    korvflash::FlashTimings m_timings;
    korvflash::ImageOpener m_openImage;
};

namespace korvflash {
// Registers MS Sans Serif from Wine's fonts where the system lacks it, so
// the form lays out as designed.
void registerFormFont();
// What the program sets up before its window: the application's title
// ("boorloader V1.0", as the program has always called itself) and the font.
void prepareApplication();
} // namespace korvflash
