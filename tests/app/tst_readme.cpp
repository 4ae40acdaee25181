// The README names the menus as the program shows them. Its menu paths are
// written in double quotes with " > " between the steps ("File > Print");
// each must be a path of the main window's menus in one of its languages,
// read from a real main window, so the README cannot drift from the screen
// again. A " > " outside such a quote is a path the check cannot see, and
// is refused too.

#include "support/testsupport.h"

#include "app/mainwindow.h"
#include "link/deviceconfig.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>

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

// Every path of the main window's menus, from a menu to an entry or a
// submenu, as a window started in `language` shows them.
QSet<QString> menuPaths(int language)
{
    TempAppDir dir;
    dir.addStandFiles();
    dir.write(QStringLiteral("style.css"), QByteArray());
    dir.write(QStringLiteral("config.ini"),
              QByteArrayLiteral("[SETTING_FOR_ALL]\nLANGUAGE_SET=") + QByteArray::number(language) + '\n');
    sharedDeviceConfig() = DeviceConfig{};
    QSet<QString> paths;
    MainWindow window;
    collectPaths({}, window.menuBar()->actions(), paths);
    return paths;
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

    QSet<QString> menus[3];

private slots:
    void initTestCase()
    {
        for (int language = 0; language < 3; ++language) {
            menus[language] = menuPaths(language);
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
};

KORVANE_TEST_MAIN(TestReadme)
#include "tst_readme.moc"
