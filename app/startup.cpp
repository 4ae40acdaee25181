#include "app/startup.h"

#include "app/mainwindow.h"
#include "base/endsignals.h"
#include "base/messagebox.h"
#include "base/platform.h"
#include "base/seams.h"

#include <QApplication>
#include <QTextCodec>
#include <optional>

static void initPicsResource()
{
    Q_INIT_RESOURCE(pics);
}

void initKorvaneResources()
{
    initPicsResource();
}

void prepareApplication()
{
    QCoreApplication::addLibraryPath(appDir() + QStringLiteral("/plugins"));
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    platform::registerDesignFonts();
}

void createShortcuts(const QString& name)
{
    platform::createShortcuts(name);
}

// Every dialog still open is closed as its close button closes it: a
// panel's dialog left showing would still take the focus while its panel is
// destroyed. A box that cannot be closed (one without an escape button)
// stays; the end of the event loops ends it.
static void closeModalDialogs()
{
    constexpr int kMostDialogs = 32;   // no dialog opens another as it closes
    for (int i = 0; i < kMostDialogs; ++i) {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->close())
            return;
    }
}

void closeOnEndSignals(MainWindow& window, EndSignals& endSignals)
{
    const auto close = [&window] {
        // At shutdown a kill follows within seconds: nothing of the close
        // may wait for an answer, nor end it before every panel has saved.
        setClosingForEndSignal(true);
        setNobodyAtTheScreen(true);
        window.bringStandToRest();
        closeModalDialogs();
        window.close();
        // Ends every nested event loop too, and makes a new one return at
        // once: an open dialog does not hold the end.
        QCoreApplication::exit(0);
    };
    QObject::connect(&endSignals, &EndSignals::endRequested, &window, close);
}

int runMainWindow()
{
    // Caught from when the window stands (before, nothing is driven, and a
    // signal ends the program at once, also from a box of the start) until
    // the window is gone: a second signal while the window closes and the
    // panels save their settings changes nothing.
    std::optional<EndSignals> endSignals;
    MainWindow window;
    endSignals.emplace();
    closeOnEndSignals(window, *endSignals);
    window.showMaximized();
    return QApplication::exec();
}
