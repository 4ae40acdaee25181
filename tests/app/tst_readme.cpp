// The README names the menus as the program shows them. Its menu paths are
// written in double quotes with " > " between the steps ("File > Print");
// each must be a path of the main window's menus in one of its languages,
// read from a real main window, so the README cannot drift from the screen
// again. A " > " outside such a quote is a path the check cannot see, and
// is refused too.
//
// The walk through a plan run names buttons and boxes in English with the
// Russian in brackets ("Start test" ("Начать тест")): each such pair must be
// one text of the program in the two languages, read from the real window
// or the run's text table. What the README says of the step table, the
// print dialog and how long a demonstration step takes is checked against
// the window, the dialog and the run's own stage waits with the
// demonstration plans' step times.

#include "support/testsupport.h"

#include "app/mainwindow.h"
#include "app/print.h"
#include "base/windowtexts.h"
#include "cptester/cptester.h"
#include "cptester/runtexts.h"
#include "cptester/testrun.h"
#include "cptester/teststep.h"
#include "link/deviceconfig.h"
#include "testplan/plandatabase.h"
#include "testplan/planfile.h"

#include <QAction>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTableWidget>
#include <algorithm>

using namespace korvanetest;

namespace {

const char* const kLanguageNames[] = {"English", "Russian", "Italian"};

// A menu text as it reads on screen: the mnemonic marks gone.
QString shown(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

void collectPaths(const QStringList& above, const QList<QAction*>& actions, QSet<QString>& paths)
{
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        const QStringList path = above + QStringList{shown(action->text())};
        if (path.size() > 1)
            paths << path.join(QStringLiteral(" > "));
        if (action->menu())
            collectPaths(path, action->menu()->actions(), paths);
    }
}

// A text as the README quotes it: on one line, blanks run together.
QString oneLine(const QString& text)
{
    return QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
}

// A widget's place among its parents by object names, the same in every
// window built from the same forms.
QString objectPath(const QWidget* widget, const QWidget* top)
{
    QStringList names;
    for (const QWidget* w = widget; w && w != top; w = w->parentWidget())
        names.prepend(w->objectName());
    return names.join(QLatin1Char('/'));
}

// What a main window started in one language shows.
struct Screen {
    // Every path of its menus, from a menu to an entry or a submenu.
    QSet<QString> menuPaths;
    // The caption of each label, button and group box, by its object path.
    QHash<QString, QString> captions;
};

Screen screenIn(int language)
{
    TempAppDir dir;
    dir.addStandFiles();
    dir.write(QStringLiteral("style.css"), QByteArray());
    dir.write(QStringLiteral("config.ini"),
              QByteArrayLiteral("[SETTING_FOR_ALL]\nLANGUAGE_SET=") + QByteArray::number(language) + '\n');
    sharedDeviceConfig() = DeviceConfig{};
    Screen screen;
    MainWindow window;
    collectPaths({}, window.menuBar()->actions(), screen.menuPaths);
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        const QString caption = oneLine(captionOf(widget));
        if (!caption.isEmpty() && !widget->objectName().isEmpty())
            screen.captions.insert(objectPath(widget, &window), caption);
    }
    return screen;
}

// The run's and the report's boxes, which no window holds.
const PlanText* const kRunTexts[] = {
    &RunTexts::startTitle,    &RunTexts::startText,     &RunTexts::started,       &RunTexts::planInfo,
    &RunTexts::stepEndText,   &RunTexts::stepEndInformative, &RunTexts::allStepsTitle, &RunTexts::allStepsText,
    &RunTexts::errorTitle,    &RunTexts::waitTitle,     &RunTexts::waitText,      &RunTexts::runStoppedTitle,
    &RunTexts::printQuestion, &RunTexts::cancelTitle,   &RunTexts::cancelText,    &RunTexts::createdTitle,
    &RunTexts::createdText,   &RunTexts::notOpenedTitle,
};

// Whether "english" ("russian") names one text of the program.
bool isShownPair(const QString& english, const QString& russian, const Screen (&screens)[3])
{
    if (english.contains(QStringLiteral(" > ")))
        return screens[0].menuPaths.contains(english) && screens[1].menuPaths.contains(russian);
    for (auto it = screens[0].captions.cbegin(); it != screens[0].captions.cend(); ++it)
        if (it.value() == english && screens[1].captions.value(it.key()) == russian)
            return true;
    return std::any_of(std::begin(kRunTexts), std::end(kRunTexts), [&](const PlanText* text) {
        return oneLine(text->pick(0)) == english && oneLine(text->pick(1)) == russian;
    });
}

// Prose only: fenced and indented code blocks and code spans go, and the
// lines of a paragraph are joined, so a quote broken over two lines reads
// whole.
QString prose(const QString& markdown)
{
    QStringList kept;
    bool fenced = false;
    bool afterBlank = true;
    bool indentedBlock = false;
    for (const QString& line : markdown.split(QLatin1Char('\n'))) {
        if (line.trimmed().startsWith(QStringLiteral("```"))) {
            fenced = !fenced;
            continue;
        }
        if (fenced)
            continue;
        if (line.trimmed().isEmpty()) {
            afterBlank = true;
            indentedBlock = false;
            kept << QString();
            continue;
        }
        if (line.startsWith(QStringLiteral("    ")) && (afterBlank || indentedBlock)) {
            indentedBlock = true;
            continue;
        }
        afterBlank = false;
        kept << line;
    }
    QString text = kept.join(QLatin1Char(' '));
    text.remove(QRegularExpression(QStringLiteral("`[^`]*`")));
    return text.simplified();
}

struct Findings {
    int paths = 0;
    QStringList problems;
};

// Checks every menu path of `markdown` against the menus of the three
// languages.
Findings checkMenuPaths(const QString& markdown, const QSet<QString> (&menus)[3])
{
    Findings found;
    QString text = prose(markdown);
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    QString outsideQuotes;
    int from = 0;
    QRegularExpressionMatchIterator it = quoted.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        outsideQuotes += text.mid(from, m.capturedStart() - from) + QLatin1Char(' ');
        from = m.capturedEnd();
        const QString path = m.captured(1);
        if (!path.contains(QStringLiteral(" > ")))
            continue;
        ++found.paths;
        bool inOneLanguage = false;
        for (const QSet<QString>& language : menus)
            inOneLanguage = inOneLanguage || language.contains(path);
        if (!inOneLanguage)
            found.problems << QStringLiteral("no menu path \"%1\" in any language").arg(path);
    }
    outsideQuotes += text.mid(from);
    static const QRegularExpression bare(QStringLiteral("\\S+ > \\S+"));
    QRegularExpressionMatchIterator b = bare.globalMatch(outsideQuotes);
    while (b.hasNext())
        found.problems << QStringLiteral("a menu path outside double quotes: %1").arg(b.next().captured(0));
    return found;
}

// Checks every "English" ("Russian") pair of `markdown`'s prose.
Findings checkTextPairs(const QString& markdown, const Screen (&screens)[3])
{
    Findings found;
    static const QRegularExpression pair(QStringLiteral("\"([^\"]+)\" \\(\"([^\"]+)\"\\)"));
    QRegularExpressionMatchIterator it = pair.globalMatch(prose(markdown));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        ++found.paths;
        if (!isShownPair(m.captured(1), m.captured(2), screens))
            found.problems << QStringLiteral("\"%1\" (\"%2\") is no text the program shows in English and Russian")
                                  .arg(m.captured(1), m.captured(2));
    }
    return found;
}

// How long a step of `stepTime` seconds runs, in whole seconds: the tick
// that starts it, the stages' waits before measuring, the step time, and
// the measuring tick that finds it over with the tick of the step's end.
int stepSeconds(int stepTime)
{
    int ms = TestRun::kFirstTickMs + stepTime * 1000 + 2 * TestRun::kMeasuringTickMs;
    for (int state = TestRun::Prepare; state < TestRun::Measuring; ++state)
        ms += TestRun::paceOf(state).intervalMs;
    return qRound(ms / 1000.0);
}

// The step times of a plan, as a run loads its steps.
QList<int> stepTimes(const TakenPlan& plan)
{
    QList<int> times;
    for (int i = 0; i < plan.steps.size(); ++i) {
        TestStep step;
        if (loadStep(step, plan.steps, i, plan.info))
            times << step.stepTime;
    }
    return times;
}

QString demoPath(const char* name)
{
    return QStringLiteral(KORVANE_SOURCE_DIR "/sim/demo/") + QLatin1String(name);
}

QString readme()
{
    QFile file(QStringLiteral(KORVANE_SOURCE_DIR "/README.md"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

class TestReadme : public QObject {
    Q_OBJECT

    Screen screens[3];
    QSet<QString> menus[3];

private slots:
    void initTestCase()
    {
        for (int language = 0; language < 3; ++language) {
            screens[language] = screenIn(language);
            menus[language] = screens[language].menuPaths;
            QVERIFY2(!menus[language].isEmpty(), kLanguageNames[language]);
        }
        // The three languages name the menus differently.
        QVERIFY(menus[0].contains(QStringLiteral("Settings > Language > English")));
        QVERIFY(menus[1].contains(QString::fromUtf8("Настройки > Язык > English")));
        QVERIFY(menus[2].contains(QStringLiteral("Impostazioni > Lingua > English")));
    }

    void readmeNamesTheMenusAsShown()
    {
        const QString text = readme();
        QVERIFY(!text.isEmpty());
        const Findings found = checkMenuPaths(text, menus);
        QVERIFY2(found.problems.isEmpty(), qPrintable(found.problems.join(QLatin1Char('\n'))));
        // The README leads a new user through the menus: the check has
        // something to check.
        QVERIFY(found.paths >= 10);
    }

    // What the check makes of paths as a README could write them.
    void pathsAreCheckedAsWritten_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<int>("paths");
        QTest::addColumn<int>("problems");
        QTest::newRow("English") << "Use \"Settings > Configuration\" and \"About > reflash\"." << 2 << 0;
        QTest::newRow("Russian, as at a first start")
            << QString::fromUtf8("Press \"Настройки > Язык > English\".") << 1 << 0;
        QTest::newRow("Italian") << "Apri \"File > Stampa\" o \"Informazioni > Info\"." << 2 << 0;
        QTest::newRow("a submenu alone") << "\"Settings > Language\" lists three." << 1 << 0;
        QTest::newRow("menus no language has") << "Use \"Configuration > TEST BENCH\" or \"Help > reflash\"."
                                               << 2 << 2;
        QTest::newRow("steps of two languages") << QString::fromUtf8("\"Settings > Язык > English\"") << 1 << 1;
        QTest::newRow("an entry under another menu") << "\"File > reflash\"" << 1 << 1;
        QTest::newRow("mnemonic written in") << "\"&File > &Print\"" << 1 << 1;
        QTest::newRow("not quoted") << "Open it from About > reflash." << 0 << 1;
        QTest::newRow("quote broken over two lines") << "Use \"Settings >\nConfiguration\" now." << 1 << 0;
        QTest::newRow("in code, not prose") << "Run `a > b` or\n\n    cat x > y\n\nthen go on." << 0 << 0;
        QTest::newRow("other quoted texts") << "The box \"Print result?\" asks." << 0 << 0;
    }
    void pathsAreCheckedAsWritten()
    {
        QFETCH(QString, markdown);
        QFETCH(int, paths);
        QFETCH(int, problems);
        const Findings found = checkMenuPaths(markdown, menus);
        QCOMPARE(found.paths, paths);
        QVERIFY2(found.problems.size() == problems, qPrintable(found.problems.join(QLatin1Char('\n'))));
    }

    void readmeNamesTheRunsTextsAsShown()
    {
        const Findings found = checkTextPairs(readme(), screens);
        QVERIFY2(found.problems.isEmpty(), qPrintable(found.problems.join(QLatin1Char('\n'))));
        QVERIFY(found.paths >= 10);
    }

    // What the check makes of pairs as a README could write them.
    void pairsAreCheckedAsWritten_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<int>("pairs");
        QTest::addColumn<int>("problems");
        QTest::newRow("a button over two lines")
            << QString::fromUtf8("Press \"Open test plan\" (\"Открыть\nтест план\").") << 1 << 0;
        QTest::newRow("a box of the run") << QString::fromUtf8("\"Test start\" (\"Тест планы\") asks.") << 1 << 0;
        QTest::newRow("a menu path") << QString::fromUtf8("\"File > Print\" (\"Файл > Печать\")") << 1 << 0;
        QTest::newRow("English of one, Russian of another")
            << QString::fromUtf8("\"Start test\" (\"Остановить тест\")") << 1 << 1;
        QTest::newRow("a text nothing shows") << QString::fromUtf8("\"Begin run\" (\"Начать тест\")") << 1 << 1;
        QTest::newRow("in code, not prose") << QString::fromUtf8("`\"Begin run\" (\"Начать\")`") << 0 << 0;
    }
    void pairsAreCheckedAsWritten()
    {
        QFETCH(QString, markdown);
        QFETCH(int, pairs);
        QFETCH(int, problems);
        const Findings found = checkTextPairs(markdown, screens);
        QCOMPARE(found.paths, pairs);
        QVERIFY2(found.problems.size() == problems, qPrintable(found.problems.join(QLatin1Char('\n'))));
    }

    // An opened plan: its summary under the label, its steps in the table
    // beside the summary, as the README's walk through a run says.
    void stepsAreInTheTableBesideTheSummary()
    {
        TempAppDir dir;
        dir.addStandFiles();
        dir.write(QStringLiteral("style.css"), QByteArray());
        sharedDeviceConfig() = DeviceConfig{};
        MainWindow window;
        auto* panel = window.findChild<CPTester*>();
        QVERIFY(panel);
        auto* label = panel->findChild<QLabel*>(QStringLiteral("label_test_plan"));
        auto* summary = panel->findChild<QPlainTextEdit*>(QStringLiteral("plainTextEdit"));
        auto* table = panel->findChild<QTableWidget*>(QStringLiteral("tableWidget_tp_steps"));
        QVERIFY(label && summary && table);
        const auto placed = [panel](const QWidget* w) { return QRect(w->mapTo(panel, QPoint(0, 0)), w->size()); };
        const QRect labelAt = placed(label), summaryAt = placed(summary), tableAt = placed(table);
        QVERIFY(labelAt.bottom() <= summaryAt.top() && labelAt.left() < summaryAt.right()
                && summaryAt.left() < labelAt.right());
        QVERIFY(tableAt.left() > summaryAt.right() && tableAt.top() < summaryAt.bottom()
                && summaryAt.top() < tableAt.bottom());

        const QString text = prose(readme());
        for (const Screen& screen : screens)
            QVERIFY(text.contains(QStringLiteral("The plan's summary appears under the label \"%1\" and its steps in "
                                                 "the table beside it")
                                      .arg(screen.captions.value(objectPath(label, &window)))));
        QVERIFY(text.contains(QStringLiteral("the label reads \"%1\" between runs").arg(RunTexts::planInfo.pick(0))));
    }

    // The print dialog holds the comment, its label and its button; the
    // picture is only on the page.
    void printDialogShowsNoPicture()
    {
        TempAppDir dir;
        Print dialog;
        QPixmap picture(900, 400);
        picture.fill(Qt::green);
        dialog.setPicture(picture);
        QStringList captions;
        for (const QWidget* widget : dialog.findChildren<QWidget*>()) {
            if (!captionOf(widget).isEmpty())
                captions << captionOf(widget);
            if (auto* shown = qobject_cast<const QLabel*>(widget))
                QVERIFY(shown->pixmap(Qt::ReturnByValue).isNull() && !shown->movie());
        }
        captions.sort();
        QCOMPARE(captions, (QStringList{QString::fromUtf8("Комментарии:"), QString::fromUtf8("Печать")}));
        const QString text = prose(readme());
        QVERIFY(text.contains(QStringLiteral("opens the dialog \"Print\" with the label \"%1\"").arg(captions.at(0))));
        QVERIFY(text.contains(QStringLiteral("and the button \"%1\"; it shows no picture.").arg(captions.at(1))));
    }

    // The demonstration plans' step times, and how long a step of each
    // runs with the stages before its measuring.
    void demoStepTimesAreTheRunsOwn()
    {
        const std::optional<DatabaseRows> injectors = PlanDatabase::read(demoPath("injectors_bosch.csv"));
        QVERIFY(injectors && !injectors->rows.isEmpty());
        const DatabasePlan database = PlanDatabase::assemble(injectors->rows.first(), demoPath("testplans_bosch.csv"));
        QVERIFY(database.opened);
        std::optional<TestPlanSteps> rows = PlanFile::read(demoPath("custom_tp/bosch/DEMO-CP1.csv"));
        QVERIFY(rows);
        const std::optional<TakenPlan> custom = takeCustomPlan(*rows);
        QVERIFY(custom);
        const QList<int> databaseTimes = stepTimes(database.plan);
        const QList<int> customTimes = stepTimes(*custom);
        QCOMPARE(databaseTimes.size(), 2);
        QCOMPARE(customTimes.size(), 3);
        QCOMPARE(*std::min_element(databaseTimes.begin(), databaseTimes.end()),
                 *std::max_element(databaseTimes.begin(), databaseTimes.end()));
        const int databaseTime = databaseTimes.first();
        const int shortest = *std::min_element(customTimes.begin(), customTimes.end());
        const int longest = *std::max_element(customTimes.begin(), customTimes.end());

        QStringList waits;
        int waited = TestRun::kFirstTickMs;
        for (int state = TestRun::Prepare; state < TestRun::Measuring; ++state) {
            waits << QString::number(TestRun::paceOf(state).intervalMs / 1000);
            waited += TestRun::paceOf(state).intervalMs;
        }
        const QString lastWait = waits.takeLast();

        const QString text = prose(readme());
        const QStringList claims{
            QStringLiteral("two steps that measure for %1 s each").arg(databaseTime),
            QStringLiteral("three steps that measure for %1 to %2 s").arg(shortest).arg(longest),
            QStringLiteral("(%1 and %2 s: about %3 s in all)")
                .arg(waits.join(QStringLiteral(", ")), lastWait)
                .arg(qRound(waited / 1000.0)),
            QStringLiteral("a step of 0445010DEMO takes about %1 s").arg(stepSeconds(databaseTime)),
            QStringLiteral("one of DEMO-CP1 %1 to %2 s").arg(stepSeconds(shortest)).arg(stepSeconds(longest)),
        };
        for (const QString& claim : claims)
            QVERIFY2(text.contains(claim), qPrintable(QStringLiteral("the README does not say: ") + claim));
    }
};

KORVANE_TEST_MAIN(TestReadme)
#include "tst_readme.moc"
