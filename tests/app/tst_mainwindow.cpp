// The main window: menus and their order, the language table, the style
// sheet, the about box, Open, Save and reflash.

#include "support/filesizelimit.h"
#include "support/readonlyfolder.h"
#include "support/testsupport.h"

#include "app/mainwindow.h"
#include "base/inifile.h"
#include "base/seams.h"
#include "cpfm/cpfm.h"
#include "cpfm/cpfmsettings.h"
#include "cptester/cptester.h"
#include "cptester/cptestersettings.h"
#include "link/connection.h"
#include "link/deviceconfig.h"
#include "tnvd/tnvd.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QAbstractButton>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QRandomGenerator>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>

using namespace korvanetest;

namespace {

// Turns actions into their texts, with each separator as "--", so a whole menu layout, separator
// positions included, can be compared as one list.
QStringList texts(const QList<QAction*>& actions)
{
    QStringList out;
    for (QAction* a : actions)
        out << (a->isSeparator() ? QStringLiteral("--") : a->text());
    return out;
}

// Indexes the menu bar's own actions; index 2 is a separator with no menu, so the callers only
// pass 0, 1 or 3 (File, Settings, Help).
QMenu* barMenu(MainWindow& w, int index)
{
    return w.menuBar()->actions().at(index)->menu();
}

// Every action with a status tip, in menu order, as "text|tip".
QStringList actionTexts(MainWindow& w)
{
    // Skips bar index 2, the separator; separators and submenus such as Language are left out, and
    // an action with an empty tip still appears, e.g. "&reflash|".
    QStringList out;
    for (int i : {0, 1, 3})
        for (QAction* a : barMenu(w, i)->actions())
            if (!a->isSeparator() && !a->menu())
                out << a->text() + QLatin1Char('|') + a->statusTip();
    return out;
}

// Each test builds one of these first, so the window finds style.css, config.ini and the flasher
// in a temporary folder of its own; tests that need their own config.ini or no style.css overwrite
// or remove the files after construction.
struct AppFolder : TempAppDir {
    AppFolder() { addStandFiles(); }
};

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this before every test function: the recorded boxes, recorded exit codes and the
    // shared device config are reset so counts and settings from one test do not carry into the
    // next.
    void init()
    {
        boxes().clear();
        exitCodes().clear();
        sharedDeviceConfig() = DeviceConfig{};
    }

    // A non-empty style.css is written first so that construction shows no warning box, which the
    // last check relies on.
    void formAndTitle()
    {
        AppFolder dir;
        dir.write("style.css", "QWidget{}");
        MainWindow w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Korvane ver: 11-02-2020"));
        QCOMPARE(w.size(), QSize(1200, 800));
        QCOMPARE(w.minimumSize(), QSize(1200, 720));
        QCOMPARE(w.font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(w.font().pointSize(), 12);
        QVERIFY(w.font().bold());
        QCOMPARE(w.tabWidget()->tabShape(), QTabWidget::Triangular);
        QVERIFY(boxes().shown.isEmpty());
    }

    void menusAndPositions()
    {
        AppFolder dir;
        dir.write("style.css", "");
        MainWindow w;
        // Four bar actions: File, Settings, a separator, Help; the separator is why Help sits at
        // index 3 and not 2.
        const QList<QAction*> bar = w.menuBar()->actions();
        QCOMPARE(bar.size(), 4);
        QVERIFY(bar.at(2)->isSeparator());
        // Russian is the language the global settings start with.
        QCOMPARE(bar.at(0)->text(), QStringLiteral("&Файл"));
        QCOMPARE(bar.at(1)->text(), QStringLiteral("&Настройки"));
        QCOMPARE(bar.at(3)->text(), QStringLiteral("&Справка"));
        QCOMPARE(texts(barMenu(w, 0)->actions()),
                 (QStringList{"&Открыть...", "&Сохранить", "&Печать", "--", "В&ыход"}));
        QCOMPARE(texts(barMenu(w, 1)->actions()),
                 (QStringList{"&TEST BENCH", "FLOW METER", "CP TESTER", "&Конфигурация", "&Язык"}));
        // The language submenu is the fifth entry of Settings; the three bench entries and
        // Configuration come before it.
        QMenu* language = barMenu(w, 1)->actions().at(4)->menu();
        QVERIFY(language);
        QCOMPARE(texts(language->actions()), (QStringList{"&English", "&Русский", "&Italiano"}));
        QCOMPARE(texts(barMenu(w, 3)->actions()), (QStringList{"&О программе", "&reflash"}));
        // The Fusion style is expected on the central widget.
        QVERIFY(w.centralWidget()->style()->inherits("QFusionStyle"));
    }

    void iconsAndShortcuts()
    {
        AppFolder dir;
        dir.write("style.css", "");
        MainWindow w;
        const QList<QAction*> file = barMenu(w, 0)->actions();
        // Expected shortcuts come from the platform's standard key bindings, so the comparison
        // holds on every platform Qt supports.
        QCOMPARE(file.at(0)->shortcuts(), QKeySequence::keyBindings(QKeySequence::Open));
        QCOMPARE(file.at(1)->shortcuts(), QKeySequence::keyBindings(QKeySequence::Save));
        QCOMPARE(file.at(2)->shortcuts(), QKeySequence::keyBindings(QKeySequence::Print));
        // Exit is at index 4 because the separator takes index 3.
        QCOMPARE(file.at(4)->shortcuts(), QKeySequence::keyBindings(QKeySequence::Quit));
        for (int i : {0, 1, 2})
            QVERIFY2(!file.at(i)->icon().isNull(), qPrintable(file.at(i)->text()));
        // Exit alone of the File actions carries no icon.
        QVERIFY(file.at(4)->icon().isNull());
        // These resource paths must be compiled into the binary; a missing one fails with its own
        // name as the message.
        for (const char* name : {":/new/icon/pics/open.png", ":/new/icon/pics/save.png", ":/new/icon/pics/print.png",
                                 ":/new/icon/pics/power_on.png", ":/new/icon/pics/power_off.png", ":/appicon_old.ico"})
            QVERIFY2(QFileInfo::exists(QString::fromLatin1(name)), name);
    }

    void setLanguage_data()
    {
        // Each row gives a language code, the four menu titles in the order File, Settings, Help,
        // Language, and every action as "text|tip" in the order actionTexts walks them.
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("menus");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("0 English") << 0 << QStringList{"&File", "&Settings", "&About", "&Language"}
                                   << QStringList{"&Open...|Open Existing File", "&Save|Save on disk",
                                                  "&Print|Print doc", "E&xit|Close application",
                                                  "&TEST BENCH|Setting of TEST BENCH",
                                                  "FLOW METER|Settings of FLOW METER",
                                                  "CP TESTER|Settings of CP TESTER",
                                                  "&Configuration|Configuration", "&Info|Application info",
                                                  "&reflash|"};
        QTest::newRow("1 Russian") << 1 << QStringList{"&Файл", "&Настройки", "&Справка", "&Язык"}
                                   << QStringList{"&Открыть...|Открыть существующий файл",
                                                  "&Сохранить|Сохранить документ на диск",
                                                  "&Печать|Печать документа", "В&ыход|Закрыть приложение",
                                                  "&TEST BENCH|TEST BENCH", "FLOW METER|FLOW METER",
                                                  "CP TESTER|CP TESTER", "&Конфигурация|Конфигурация",
                                                  "&О программе|Информация о приложении", "&reflash|"};
        QTest::newRow("2 Italian") << 2 << QStringList{"&File", "&Impostazioni", "&Informazioni", "&Lingua"}
                                   << QStringList{"&Aprire...|Apri file esistente", "&Salvare|Salva su disco",
                                                  "Stam&pa|Stampa il documento", "&Uscire|Chiudere applicazione",
                                                  "&TEST BENCH|TEST BENCH", "FLOW METER|FLOW METER",
                                                  "CP TESTER|CP TESTER", "&Configurazione|Configurazione",
                                                  "&Info|Informzione dell'applicazione", "&reflash|"};
    }
    // After setLanguage the titles and every action text and tip must match the row.
    void setLanguage()
    {
        QFETCH(int, code);
        QFETCH(QStringList, menus);
        QFETCH(QStringList, actions);
        AppFolder dir;
        dir.write("style.css", "");
        MainWindow w;
        w.setLanguage(code);
        const QList<QAction*> bar = w.menuBar()->actions();
        QCOMPARE((QStringList{bar.at(0)->text(), bar.at(1)->text(), bar.at(3)->text(),
                              barMenu(w, 1)->actions().at(4)->text()}),
                 menus);
        QCOMPARE(actionTexts(w), actions);
        const QStringList languages = texts(barMenu(w, 1)->actions().at(4)->menu()->actions());
        // The language names are the same for every code, each written in its own language.
        QCOMPARE(languages, (QStringList{"&English", "&Русский", "&Italiano"}));
    }

    // An unknown code leaves whatever texts stand; here the first texts of
    // createActions and createMenus, after English was set and then undone
    // by a fresh window.
    void unknownLanguageChangesNothing()
    {
        AppFolder dir;
        dir.write("style.css", "");
        MainWindow w;
        // English is set first so that a later unchanged state can be told apart from the Russian
        // start.
        w.setLanguage(0);
        const QStringList english = actionTexts(w);
        // Code 7 matches no language: the texts stay English, yet language() reports 7, so the
        // code is stored as given even when no table is applied.
        w.setLanguage(7);
        QCOMPARE(actionTexts(w), english);
        QCOMPARE(w.menuBar()->actions().at(0)->text(), QStringLiteral("&File"));
        QCOMPARE(w.language(), 7);
    }

    void styleSheetReadUpToFirstZero()
    {
        AppFolder dir;
        // A NUL byte splits the file: the loader must stop at the first zero, and the non-ASCII
        // character checks that the bytes before it are decoded as UTF-8.
        dir.write("style.css", QByteArray("QLabel { color: red; } /* ü */") + '\0' + QByteArray("garbage"));
        MainWindow w;
        // loadStyleSheet returns the text it read, and the same text ends up on the central
        // widget.
        QCOMPARE(w.loadStyleSheet(&w, "style.css"), QString::fromUtf8("QLabel { color: red; } /* ü */"));
        QCOMPARE(w.centralWidget()->styleSheet(), QString::fromUtf8("QLabel { color: red; } /* ü */"));
        QVERIFY(boxes().shown.isEmpty());
    }

    void missingStyleSheetWarns()
    {
        // No style.css is written, so the window cannot load one.
        AppFolder dir;
        MainWindow w;
        QCOMPARE(boxes().shown.size(), 1);
        const ShownBox box = boxes().shown.first();
        // The warning is parented to the window itself; its text is Russian because the default
        // language applies at construction, and it names the full path of the missing file.
        QCOMPARE(box.parent, &w);
        QCOMPARE(box.request.icon, QMessageBox::Warning);
        QCOMPARE(box.request.title, QStringLiteral("Warning"));
        QCOMPARE(box.request.text, QStringLiteral("Ошибка загрузки таблицы стилей ") + dir.filePath("style.css"));
        QCOMPARE(box.request.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // A failed load leaves the central widget with no style sheet.
        QVERIFY(w.centralWidget()->styleSheet().isEmpty());
    }

    void startupStatusMessage()
    {
        AppFolder dir;
        dir.write("style.css", "");
        // STATUSBAR_TIMEOUT is read from the TNVD group and sets how long the start-up message
        // stays.
        dir.write("config.ini", "[TNVD]\nSTATUSBAR_TIMEOUT=150\n");
        MainWindow w;
        w.setLanguage(0);
        // The message was shown during construction, in the start language, so switching to
        // English afterwards does not translate it.
        QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Запуск программы. Версия 11-02-2020"));
        // The message must clear by itself; QTRY polls for up to 3000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(w.statusBar()->currentMessage().isEmpty(), 3000);
    }

    void aboutTitleByLanguage_data()
    {
        // Only English gives its own About title; Italian and any unknown code fall back to the
        // Russian one.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("title");
        QTest::newRow("English") << 0 << QStringLiteral("About");
        QTest::newRow("Russian") << 1 << QStringLiteral("О программе");
        QTest::newRow("Italian") << 2 << QStringLiteral("О программе");
        QTest::newRow("unknown") << 5 << QStringLiteral("О программе");
    }
    void aboutTitleByLanguage()
    {
        QFETCH(int, code);
        QFETCH(QString, title);
        AppFolder dir;
        dir.write("style.css", "");
        MainWindow w;
        w.setLanguage(code);
        // The first Help action opens the about box, recorded as an about request rather than a
        // plain message.
        barMenu(w, 3)->actions().at(0)->trigger();
        QCOMPARE(boxes().shown.size(), 1);
        QVERIFY(boxes().shown.first().request.aboutBox);
        QCOMPARE(boxes().shown.first().request.title, title);
        QCOMPARE(boxes().shown.first().request.text, QStringLiteral("Korvane ver: 11-02-2020"));
    }

    void saveKeepsExistingContent()
    {
        AppFolder dir;
        dir.write("style.css", "");
        // The file exists with content before the window is made.
        const QString path = dir.write("kept.txt", "operator's notes\n");
        MainWindow w;
        // saveFile returns true and leaves the existing bytes as they were; it writes no document
        // content over them.
        QVERIFY(w.saveFile(path));
        QCOMPARE(dir.read("kept.txt"), QByteArray("operator's notes\n"));
        QVERIFY(boxes().shown.isEmpty());
    }

    void saveThroughTheDialog()
    {
        AppFolder dir;
        dir.write("style.css", "");
        const QString path = dir.write("chosen.txt", "content");
        MainWindow w;
        // Qt's own save dialog asks before it names an existing file.
        const ModalHook confirm = whenModal<QMessageBox>([](QMessageBox* box) {
            box->button(QMessageBox::Yes)->click();
        });
        const ModalHook choose = whenModal<QFileDialog>([path](QFileDialog* dialog) {
            dialog->selectFile(path);
            // accept is queued so it runs once the dialog's own event loop is going, after
            // selectFile has taken effect.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        barMenu(w, 0)->actions().at(1)->trigger();
        // Both hooks must have fired: the dialog was shown and the overwrite question was asked.
        QVERIFY(choose.hasActed());
        QVERIFY(confirm.hasActed());
        // The chosen file keeps its content, and no warning box follows a successful save.
        QCOMPARE(dir.read("chosen.txt"), QByteArray("content"));
        QVERIFY(boxes().shown.isEmpty());
    }

    void saveAndOpenFailuresWarn()
    {
        AppFolder dir;
        dir.write("style.css", "");
        MainWindow w;
        const QString missingFolder = dir.filePath("no/such/folder/file.txt");
        // A folder that does not exist makes saveFile return false and show exactly one Error box.
        QVERIFY(!w.saveFile(missingFolder));
        QCOMPARE(boxes().shown.size(), 1);
        QCOMPARE(boxes().shown.at(0).request.title, QStringLiteral("Error"));
        // The text names the file, then a reason line; only the start and the closing period are
        // fixed, since the reason comes from the system.
        QVERIFY(boxes().shown.at(0).request.text.startsWith(
            QStringLiteral("Не могу сохранить файл %1\nПричина: ").arg(missingFolder)));
        QVERIFY(boxes().shown.at(0).request.text.endsWith(QLatin1Char('.')));

        // A missing file adds a second Error box with the same pattern.
        w.loadFile(dir.filePath("absent.txt"));
        QCOMPARE(boxes().shown.size(), 2);
        QCOMPARE(boxes().shown.at(1).request.title, QStringLiteral("Error"));
        QVERIFY(boxes().shown.at(1).request.text.startsWith(
            QStringLiteral("Не могу открыть файл %1\nПричина: ").arg(dir.filePath("absent.txt"))));

        // Loading a file that exists adds no box, so the count stays at 2.
        w.loadFile(dir.filePath("style.css"));
        QCOMPARE(boxes().shown.size(), 2);
    }

    // A stand-in flasher records its working folder; Korvane then ends with 0.
    void reflashStartsFlasherAndExits()
    {
        AppFolder dir;
        dir.write("style.css", "");
        const QString marker = dir.filePath("started-in.txt");
        // The script writes its working folder to started-in.txt; the executable bit is added so
        // the window can start it.
        const QString script = dir.write("korvflash", QStringLiteral("#!/bin/sh\npwd > started-in.txt\n").toUtf8());
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
        MainWindow w;
        // Log capture begins after construction, so only the messages from the reflash trigger are
        // checked.
        LogCapture log;
        barMenu(w, 3)->actions().at(1)->trigger();
        // One exit with code 0 is recorded, and no box is shown on success.
        QCOMPARE(exitCodes(), QList<int>{0});
        QVERIFY(boxes().shown.isEmpty());
        QVERIFY(log.inOrder({"reflash hitted", "strrrrrrr: " + dir.filePath("korvflash")}));
        // The flasher runs on its own, so its output is polled for; its working folder must be the
        // app folder, compared by canonical path.
        QTRY_VERIFY(QFileInfo::exists(marker));
        QTRY_COMPARE(dir.read("started-in.txt").trimmed(), QFileInfo(dir.path()).canonicalFilePath().toUtf8());
    }

    void reflashWithoutFlasherKeepsRunning()
    {
        AppFolder dir;
        dir.write("style.css", "");
        // No korvflash file is written, so starting it fails.
        MainWindow w;
        w.setLanguage(0);
        barMenu(w, 3)->actions().at(1)->trigger();
        // No exit is recorded: the application keeps running after the failure.
        QVERIFY(exitCodes().isEmpty());
        QCOMPARE(boxes().shown.size(), 1);
        // The Critical box names the flasher path it tried to start.
        QCOMPARE(boxes().shown.first().request.icon, QMessageBox::Critical);
        QCOMPARE(boxes().shown.first().request.title, QStringLiteral("Error"));
        QVERIFY(boxes().shown.first().request.text.contains(dir.filePath("korvflash")));
    }

    // ---- a config.ini the saves would turn into one no start reads ---------------

    void aConfigThatWouldNotReadBackIsKeptAsideOnce_data()
    {
        // Each row is config.ini content that the start must treat as not reading back.
        QTest::addColumn<QByteArray>("junk");
        // Control characters appear in a line, inside a value and as a key and value.
        QTest::newRow("control characters")
            << QByteArray("junk\x01line\n[TNVD]\nSEND_TIMEOUT=1\x02" "50\n\x1f=\x03\n[CPFM]\nFLOW1_IMP=9\n");
        QTest::newRow("a key without a name") << QByteArray("[CPFM]\n=5\nFLOW1_IMP=9\n");
        // The start of the file is ordinary; the line supplied by unreadableIniLine is the part
        // that does not read back.
        QTest::newRow("a stored object") << QByteArray("[SETTING_FOR_ALL]\nLANGUAGE_SET=2\n") + unreadableIniLine();
        // The owner's name in Windows-1251 ("Стенд 3"), as an older editor
        // saves it: QSettings would write it back as U+FFFD.
        QTest::newRow("a name in Windows-1251")
            << QByteArray("[SETTING_FOR_ALL]\nLANGUAGE_SET=2\n[STAND]\nNAME=\xd1\xf2\xe5\xed\xe4 3\n");
        // Bytes of every kind but '@' and '\\', so that the check of the
        // file as it stands lets them through.
        QByteArray bytes(4096, '\0');
        // A fixed seed of 23 gives the same 4096 bytes on every run, so a failure can be repeated.
        QRandomGenerator random(23);
        for (char& b : bytes) {
            b = char(random.bounded(256));
            if (b == '@' || b == '\\')
                b = '=';
        }
        QTest::newRow("random bytes") << bytes;
    }
    // The file is kept aside whole and a fresh file takes its place before
    // one box says so; what the session saved, at exit and before, the next
    // start reads back, and that start and its exit say and keep aside
    // nothing.
    void aConfigThatWouldNotReadBackIsKeptAsideOnce()
    {
        QFETCH(QByteArray, junk);
        AppFolder dir;
        dir.write("style.css", "");
        dir.write("config.ini", junk);
        const QString path = dir.filePath("config.ini");
        // Starts true so that a box shown while config.ini is missing turns it false.
        bool freshAtTheBox = true;
        // Records, at the moment the box appears, whether the fresh config.ini already exists.
        boxes().onShow = [&](const ShownBox&) { freshAtTheBox = QFileInfo::exists(path); };
        {
            MainWindow w;
            // Exactly one box at start, and it is the configuration warning.
            QCOMPARE(boxes().shown.size(), 1);
            const MessageRequest& box = boxes().shown.first().request;
            QCOMPARE(box.icon, QMessageBox::Warning);
            QCOMPARE(box.title, QStringLiteral("Конфигурация"));
            QCOMPARE(box.text, QStringLiteral("Файл конфигурации config.ini не читается. Он сохранён как "
                                              "config.ini.unreadable; его место занимает новый config.ini с "
                                              "настройками по умолчанию."));
            QVERIFY(freshAtTheBox);
            // The kept-aside copy is byte for byte the original.
            QCOMPARE(dir.read("config.ini.unreadable"), junk);
            // The fresh file is empty; defaults apply, so language is 1 (Russian) and all three
            // panel tabs open.
            QCOMPARE(dir.read("config.ini"), QByteArray());
            QCOMPARE(w.language(), 1);
            QCOMPARE(w.tabWidget()->count(), 3);

            // What the session changes: the language at once, the rest at exit.
            barMenu(w, 1)->actions().at(4)->menu()->actions().at(0)->trigger();
            w.tnvdPanel()->connection()->findChild<QCheckBox*>("checkBox_angle")->setChecked(true);
            QSpinBox* word = w.cpfmPanel()->settingsDialog()->spinBox(0);
            word->setValue(1234);
            // QSpinBox::setValue does not emit editingFinished, so it is emitted here to make the
            // panel take the new value as it would from the user.
            emit word->editingFinished();
            w.cptesterPanel()->settingsDialog()->findChild<QCheckBox*>("checkBox_tank")->setChecked(true);
        }
        // Checks the file can be rewritten and that the four changes from the session are stored;
        // it runs after the first session's exit and again after the second's.
        const auto readBack = [&] {
            QVERIFY(iniFileRewritable(path));
            QSettings ini(path, QSettings::IniFormat);
            QCOMPARE(ini.value("SETTING_FOR_ALL/LANGUAGE_SET").toString(), QStringLiteral("0"));
            QCOMPARE(ini.value("TNVD/CHECKBOX_ANGLE_ON").toString(), QStringLiteral("true"));
            QCOMPARE(ini.value("CPFM/FLOW1_IMP").toString(), QStringLiteral("1234"));
            QCOMPARE(ini.value("CPTESTER/CHECKBOX_TANK_ON").toString(), QStringLiteral("true"));
        };
        readBack();
        {
            // The second start must read each saved value back into its panel.
            MainWindow w;
            QCOMPARE(w.language(), 0);
            QVERIFY(w.tnvdPanel()->connection()->settings()->angleOn);
            QCOMPARE(w.cpfmPanel()->settingsDialog()->record()[0], uint16_t(1234));
            QVERIFY(w.cptesterPanel()->settingsDialog()->settingsRecord()->tank);
        }
        readBack();
        // Still one box in all, so the second start and its exit warned of nothing.
        QCOMPARE(boxes().shown.size(), 1);
        QCOMPARE(dir.read("config.ini.unreadable"), junk);
        // No second copy is made when the file reads back.
        QVERIFY(!dir.exists("config.ini.unreadable.2"));
    }

    // An owner who keeps config.ini elsewhere links it there. At start the
    // link stays and leads to the fresh file, the text it led to is kept
    // whole beside it, and one box says so; the saves at exit go through
    // the link too.
    void aLinkedConfigKeptAsideAtStartKeepsTheLink()
    {
        AppFolder dir;
        dir.write("style.css", "");
        const QByteArray junk = QByteArray("[SETTING_FOR_ALL]\nLANGUAGE_SET=2\n") + unreadableIniLine();
        const QString target = dir.write("elsewhere/stand.ini", junk);
        const QString path = dir.filePath("config.ini");
        // config.ini from AppFolder is removed so a symbolic link can take its name.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::link(target, path));
        {
            MainWindow w;
            QCOMPARE(boxes().shown.size(), 1);
            QCOMPARE(boxes().shown.first().request.text,
                     QStringLiteral("Файл конфигурации config.ini не читается. Его текст (из ")
                         + QDir::toNativeSeparators(QFileInfo(target).canonicalFilePath())
                         + QStringLiteral(", на который ссылается config.ini) сохранён как config.ini.unreadable; "
                                          "теперь там настройки по умолчанию, и config.ini по-прежнему ссылается туда."));
            QCOMPARE(dir.read("config.ini.unreadable"), junk);
            // The copy is a regular file holding the text, not a second link.
            QVERIFY(!QFileInfo(dir.filePath("config.ini.unreadable")).isSymLink());
            // The link still points at the original target, which now holds the fresh empty file.
            QCOMPARE(QFileInfo(path).symLinkTarget(), target);
            QCOMPARE(dir.read("elsewhere/stand.ini"), QByteArray());
        }
        QCOMPARE(QFileInfo(path).symLinkTarget(), target);
        QVERIFY(iniFileRewritable(target));
        // The three panels' saves at exit went through the link into the target.
        QCOMPARE(QSettings(target, QSettings::IniFormat).childGroups(), (QStringList{"CPFM", "CPTESTER", "TNVD"}));
        QCOMPARE(boxes().shown.size(), 1);
        // System is included so that a dangling link would also be listed; only the link and the
        // copy may exist.
        QCOMPARE(QDir(dir.path()).entryList({"config.ini*"}, QDir::AllEntries | QDir::System),
                 (QStringList{"config.ini", "config.ini.unreadable"}));
    }

    // config.ini a link to a file on a read-only mount: no fresh file can be
    // written where the link leads, so nothing is kept aside and that file is
    // left as it was. One box at start says just that, with the system's
    // reason; the session reads what it can of the file (one that could
    // hold a stored object not at all, and the global settings say so as
    // they always do), and the saves at exit each say they could not be made.
    void aLinkedConfigThatCannotBeWrittenIsLeftAndToldOnce_data()
    {
        // readable says whether the session can read the file at all; when it cannot, a second box
        // says so at start.
        QTest::addColumn<QByteArray>("junk");
        QTest::addColumn<bool>("readable");
        QTest::newRow("a stored object") << QByteArray("[SETTING_FOR_ALL]\nLANGUAGE_SET=2\n") + unreadableIniLine()
                                         << false;
        QTest::newRow("a name in Windows-1251")
            << QByteArray("[SETTING_FOR_ALL]\nLANGUAGE_SET=2\n[STAND]\nNAME=\xd1\xf2\xe5\xed\xe4 3\n") << true;
    }
    void aLinkedConfigThatCannotBeWrittenIsLeftAndToldOnce()
    {
        QFETCH(QByteArray, junk);
        QFETCH(bool, readable);
        AppFolder dir;
        dir.write("style.css", "");
        const QString target = dir.write("mount/stand.ini", junk);
        const QString path = dir.filePath("config.ini");
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::link(target, path));
        const QString shownTarget = QDir::toNativeSeparators(QFileInfo(target).canonicalFilePath());
        int startBoxes = 0;
        {
            // The mount folder is read-only only within this scope, so the test folder can still
            // be removed afterwards.
            const ReadOnlyFolder mount(dir.filePath("mount"));
            // Some file systems accept writes despite permission bits; the test is skipped there
            // since nothing would fail.
            if (mount.takesWriting())
                QSKIP("this file system writes past permission bits");
            {
                MainWindow w;
                // Boxes shown at start are counted so that boxes from the exit saves can be
                // checked on their own.
                startBoxes = boxes().shown.size();
                QCOMPARE(startBoxes, readable ? 1 : 2);
                const MessageRequest& box = boxes().shown.first().request;
                QCOMPARE(box.icon, QMessageBox::Warning);
                QCOMPARE(box.title, QStringLiteral("Конфигурация"));
                QCOMPARE(box.text, QStringLiteral("Файл конфигурации config.ini не читается, и файл ") + shownTarget
                                       + QStringLiteral(", на который он ссылается, не удалось записать: ")
                                       + shownTarget + QStringLiteral(" оставлен без изменений."));
                // informativeText carries the system's reason for the failed write.
                QVERIFY(!box.informativeText.isEmpty());
                if (!readable)
                    QCOMPARE(boxes().shown.at(1).request.text,
                             QStringLiteral("Ошибка чтения файла конфигурации: ./config.ini"));
                QCOMPARE(dir.read("mount/stand.ini"), junk);
                // Nothing is kept aside when the fresh file cannot be written.
                QVERIFY(!dir.exists("config.ini.unreadable"));
                // A readable file gives its stored language 2; an unreadable one leaves the
                // default 1.
                QCOMPARE(w.language(), readable ? 2 : 1);
            }
            // The window is gone, so its exit saves have run; each new box is a write failure
            // naming the link path, not the target.
            QVERIFY(boxes().shown.size() > startBoxes);
            for (int i = startBoxes; i < boxes().shown.size(); ++i)
                QCOMPARE(boxes().shown.at(i).request.text,
                         QStringLiteral("Ошибка записи файла конфигурации: ") + QDir::toNativeSeparators(path));
        }
        // The exit saves left the target untouched too.
        QCOMPARE(dir.read("mount/stand.ini"), junk);
        QCOMPARE(QFileInfo(path).symLinkTarget(), target);
        QCOMPARE(QDir(dir.path()).entryList({"config.ini*"}, QDir::AllEntries | QDir::System),
                 QStringList{"config.ini"});
    }

    // A disk that is full when the panels save at exit: each save leaves
    // config.ini as it was and says so, with the file and the reason.
    void aFullDiskAtExitKeepsTheConfigWhole()
    {
        AppFolder dir;
        dir.write("style.css", "");
        const QByteArray content = "[SETTING_FOR_ALL]\nTNVD_WINDOW_ON=true\nCPTESTER_WINDOW_ON=true\n"
                                   "CPFM_WINDOW_ON=true\nLANGUAGE_SET=0\n";
        dir.write("config.ini", content);
        // Held by pointer so the window can be destroyed while the size limit is in force.
        auto w = std::make_unique<MainWindow>();
        QVERIFY(boxes().shown.isEmpty());
        {
            // Room for the file as it is, not for a group more.
            const FileSizeLimit full(rlim_t(content.size()) + 100);
            // Destroying the window runs the panels' saves at exit under the limit.
            w.reset();
        }
        // The failed saves leave the original bytes intact.
        QCOMPARE(dir.read("config.ini"), content);
        // The bench's, the flow meter's and the CP tester's save.
        QCOMPARE(boxes().shown.size(), 3);
        for (const ShownBox& shown : boxes().shown) {
            QCOMPARE(shown.request.title, QStringLiteral("Конфигурация"));
            QCOMPARE(shown.request.text, QStringLiteral("Ошибка записи файла конфигурации: ")
                                             + QDir::toNativeSeparators(dir.filePath("config.ini")));
            QVERIFY(!shown.request.informativeText.isEmpty());
        }
    }
};

// The .moc include that follows is needed because TestMainWindow, a Q_OBJECT class, is declared in
// this .cpp file.
KORVANE_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
