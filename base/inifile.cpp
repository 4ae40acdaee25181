#include "base/inifile.h"

#include "base/log.h"
#include "base/wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTextCodec>
#include <algorithm>
#include <memory>
#include <optional>

namespace {

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// Whether the INI text could give a value beginning with '@': a literal one,
// or an escape QSettings turns into any character it names.
bool mayHoldStoredObject(const QByteArray& text)
{
    for (int i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '@')
            return true;
        if (c != '\\' || i + 1 >= text.size())
            continue;
        const char escaped = text.at(++i);
        if (escaped == 'x' || escaped == 'X' || isOctalDigit(escaped))
            return true;
    }
    return false;
}

void warn(const QString& line)
{
    logLine(QStringLiteral("[Warn] ") + line);
}

// The whole file, or nothing when it cannot be opened.
std::optional<QByteArray> fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// A file of the temporary folder holding given bytes, removed with the
// object.
class ScratchIni {
public:
    // Nothing when the bytes could not all be written; `reason` then says
    // why.
    static std::unique_ptr<ScratchIni> holding(const QByteArray& bytes, QString& reason)
    {
        std::unique_ptr<ScratchIni> scratch(new ScratchIni);
        if (!scratch->m_file.open() || !writeAndFlush(scratch->m_file, bytes)) {
            reason = scratch->m_file.errorString();
            return nullptr;
        }
        scratch->m_file.close();
        return scratch;
    }
    QString path() const { return m_file.fileName(); }

private:
    ScratchIni() : m_file(QDir::tempPath() + QStringLiteral("/korvane-ini-XXXXXX.ini")) {}
    QTemporaryFile m_file;
};

// The line end QSettings writes.
#ifdef Q_OS_WIN
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
#else
const QByteArray kLineEnd = QByteArrayLiteral("\n");
#endif

// The last group of a rewrite, there only to show that the text reached
// the disk whole. QSettings, too, commits its file without looking at the
// flush, so a full disk leaves the text cut short and QSettings reporting
// success. It writes the groups in the order of their names, and no name
// comes after one made of more of the last character there is than any key
// begins with (slashes aside: QSettings drops those in front of a key); a
// group so named, holding a number no file holds, ends the text exactly
// when the text is whole.
struct EndMark {
    QString group;
    QString number;

    static EndMark after(const QStringList& keys)
    {
        int longestRun = 0;
        for (const QString& key : keys)
            longestRun = std::max(longestRun, leadingLastCharacters(key));
        return {QString(longestRun + 1, kLastCharacter),
                QString::number(QRandomGenerator::global()->generate64(), 16)};
    }
    QString key() const { return group + QStringLiteral("/KORVANE_WHOLE"); }

    // The text without the mark's group; nothing when the mark does not end
    // it, cut short.
    std::optional<QByteArray> strippedFrom(const QByteArray& text) const
    {
        const QByteArray tail = "]" + kLineEnd + "KORVANE_WHOLE=" + number.toLatin1() + kLineEnd;
        if (!text.endsWith(tail))
            return std::nullopt;
        // The group's heading: the last line before the tail, after the
        // empty line that parts it from the group before.
        const int heading = text.lastIndexOf(kLineEnd + '[', text.size() - tail.size());
        if (heading >= 0)
            return text.left(heading);
        return text.startsWith('[') ? std::optional<QByteArray>(QByteArray()) : std::nullopt;
    }

private:
    static constexpr QChar kLastCharacter = QChar(0xFFFF);

    static int leadingLastCharacters(const QString& key)
    {
        int at = 0;
        while (at < key.size() && key.at(at) == QLatin1Char('/'))
            ++at;
        const int start = at;
        while (at < key.size() && key.at(at) == kLastCharacter)
            ++at;
        return at - start;
    }
};

// What became of a rewrite made apart from the file.
struct Rewrite {
    enum Outcome { Made, NoScratchFile, CutShort };
    Outcome outcome = NoScratchFile;
    QByteArray text;   // when made
    QString reason;    // the system's, when it gave one for no scratch file
};

// The text QSettings writes for a file holding `original` once `values`
// are put into `group`. Every key of `original` is set again to what it
// holds, so the text is QSettings' own rewrite of the whole file whichever
// keys a save touches; the end mark is a change too, so even a file without
// a key QSettings can set (none, or only nameless ones) is written anew, as
// a save would write it. Made in a scratch file. Call only for an
// `original` that passed mayHoldStoredObject: its values are read here.
Rewrite rewrite(const QByteArray& original, const QString& group, const IniValues& values)
{
    QString reason;
    const std::unique_ptr<ScratchIni> scratch = ScratchIni::holding(original, reason);
    if (!scratch)
        return {Rewrite::NoScratchFile, QByteArray(), reason};
    EndMark mark;
    {
        QSettings ini(scratch->path(), QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        const QStringList keys = ini.allKeys();
        for (const QString& key : keys)
            ini.setValue(key, ini.value(key));
        ini.beginGroup(group);
        for (const IniValue& v : values)
            ini.setValue(v.key, v.value);
        ini.endGroup();
        mark = EndMark::after(keys);
        ini.setValue(mark.key(), mark.number);
        ini.sync();
        // A format error only says some line of `original` was not taken.
        if (ini.status() == QSettings::AccessError)
            return {};
    }
    const std::optional<QByteArray> text = fileBytes(scratch->path());
    if (!text)
        return {};
    const std::optional<QByteArray> whole = mark.strippedFrom(*text);
    if (!whole)
        return {Rewrite::CutShort, QByteArray(), QString()};
    return {Rewrite::Made, *whole, QString()};
}

// Whether every byte of `text` is part of UTF-8 text. QSettings reads the
// file as UTF-8 and writes back what it read: any other byte (a name saved
// in Windows-1251 by an older editor) comes back as U+FFFD, the byte itself
// gone.
bool isUtf8(const QByteArray& text)
{
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(text.constData(), text.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

// Whether a file holding `text` is read, and read again once rewritten, as
// it was written. When the rewrite cannot be tried, or comes out cut short,
// the file counts as rewritable: the save that follows tries again and says
// why it failed.
bool textRewritable(const QByteArray& text)
{
    if (mayHoldStoredObject(text) || !isUtf8(text))
        return false;
    const Rewrite rewritten = rewrite(text, QString(), {});
    return rewritten.outcome != Rewrite::Made || !mayHoldStoredObject(rewritten.text);
}

// The text of a save into a file holding `original`, whole and reading
// back: NoError with `text` set, or the status and why not.
QSettings::Status checkedRewrite(const QByteArray& original, const QString& group, const IniValues& values,
                                 QByteArray& text, QString& reason)
{
    const Rewrite rewritten = rewrite(original, group, values);
    switch (rewritten.outcome) {
    case Rewrite::NoScratchFile:
        reason = QStringLiteral("no scratch file could be written in ") + QDir::tempPath();
        if (!rewritten.reason.isEmpty())
            reason += QStringLiteral(": ") + rewritten.reason;
        return QSettings::AccessError;
    case Rewrite::CutShort:
        reason = QStringLiteral("the settings could not be written whole (is the disk full?)");
        return QSettings::AccessError;
    case Rewrite::Made:
        break;
    }
    if (mayHoldStoredObject(rewritten.text)) {
        reason = QStringLiteral("it would not read back");
        return QSettings::FormatError;
    }
    text = rewritten.text;
    return QSettings::NoError;
}

// Puts a whole copy of the file at `from` at `to`; false with the reason
// when it could not.
bool copyWhole(const QString& from, const QString& to, QString& reason)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        reason = source.errorString();
        return false;
    }
    return writeWholeFile(to, source.readAll(), &reason);
}

IniKeptAside keepAside(const QString& path)
{
    IniKeptAside aside;
    aside.needed = true;
    aside.asidePath = keptAsidePath(path);
    const QFileInfo info(path);
    if (info.isSymLink()) {
        // Renaming the link would take only the link aside: a save's fresh
        // text, whose writer has already followed the link, would still go
        // where it leads, over the very text meant to be kept. So the
        // owner's link stays and leads to the fresh text, and a copy of the
        // text it led to is kept.
        aside.linkedFile = info.canonicalFilePath();
        aside.kept = copyWhole(path, aside.asidePath, aside.reason);
    } else {
        QFile file(path);
        aside.kept = file.rename(aside.asidePath);
        if (!aside.kept)
            aside.reason = file.errorString();
    }
    const QString what = aside.linkedFile.isEmpty()
                             ? path
                             : path + QStringLiteral(" (a link to ") + aside.linkedFile + QLatin1Char(')');
    if (aside.kept)
        warn(what + QStringLiteral(" cannot be read: kept as ") + aside.asidePath);
    else
        warn(what + QStringLiteral(" cannot be read and could not be kept as ") + aside.asidePath
             + QStringLiteral(": ") + aside.reason);
    return aside;
}

// Undoes keepAside once the fresh text could not take the kept file's
// place: the file goes back, or the copy of the linked file's text goes,
// that text being still where the link leads.
bool putBack(const QString& path, const IniKeptAside& aside)
{
    if (!aside.linkedFile.isEmpty())
        return QFile::remove(aside.asidePath);
    return QFile::rename(aside.asidePath, path);
}

QSettings::Status failed(const QString& path, QSettings::Status status, const QString& reason, IniSaveReport& out)
{
    warn(path + QStringLiteral(" not written: ") + reason);
    out.reason = reason;
    return status;
}

// Puts `text` in place of the file at `path`, whole, keeping the file there
// aside first when `asideFirst`. The text is written out in full before the
// old file is touched, and the old file goes aside only then: a full disk,
// or a file or folder that takes no writing (a read-only mount), leaves it
// where and as it was, with nothing kept aside.
QSettings::Status replaceWith(const QString& path, const QByteArray& text, bool asideFirst, IniSaveReport& out)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !writeAndFlush(file, text))
        return failed(path, QSettings::AccessError, file.errorString(), out);
    if (asideFirst) {
        out.keptAside = keepAside(path);
        if (!out.keptAside.kept)
            return failed(path, QSettings::AccessError,
                          QStringLiteral("it could not be kept as ") + out.keptAside.asidePath
                              + QStringLiteral(": ") + out.keptAside.reason,
                          out);
    }
    if (!file.commit()) {
        if (out.keptAside.kept && putBack(path, out.keptAside))
            out.keptAside = IniKeptAside();
        return failed(path, QSettings::AccessError, file.errorString(), out);
    }
    return QSettings::NoError;
}

} // namespace

bool iniFileReadable(const QSettings& ini)
{
    QFile file(ini.fileName());
    if (!file.open(QIODevice::ReadOnly))
        return true;
    if (!mayHoldStoredObject(file.readAll()))
        return true;
    warn(ini.fileName() + QStringLiteral(" cannot be read: it holds a stored object"));
    return false;
}

bool iniFileRewritable(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return true;
    const std::optional<QByteArray> text = fileBytes(path);
    return !text || textRewritable(*text);
}

QString keptAsidePath(const QString& path)
{
    const QString first = path + QStringLiteral(".unreadable");
    QString candidate = first;
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = first + QLatin1Char('.') + QString::number(n);
    return candidate;
}

IniKeptAside keepAsideIfNotRewritable(const QString& path)
{
    if (iniFileRewritable(path))
        return {};
    return keepAside(path);
}

QSettings::Status saveIniGroup(const QString& path, const QString& group, const IniValues& values,
                               IniSaveReport* report)
{
    IniSaveReport unused;
    IniSaveReport& out = report ? *report : unused;
    out = IniSaveReport();
    const auto fail = [&](QSettings::Status status, const QString& reason) {
        return failed(path, status, reason, out);
    };

    const QFileInfo info(path);
    const bool fileThere = info.exists() || info.isSymLink();
    const std::optional<QByteArray> original = !fileThere ? QByteArray()
                                               : info.isFile() ? fileBytes(path)
                                                               : std::nullopt;
    if (!original)
        return fail(QSettings::AccessError, QStringLiteral("it cannot be opened"));

    // The file there goes aside when a start would put it there, or when
    // the text of this save, the values put into it, would not read back
    // as meant while a fresh file's would.
    bool asideFirst = !textRewritable(*original);
    QByteArray text;
    QString reason;
    QSettings::Status status
        = asideFirst ? QSettings::FormatError : checkedRewrite(*original, group, values, text, reason);
    if (status == QSettings::FormatError && fileThere) {
        status = checkedRewrite(QByteArray(), group, values, text, reason);
        asideFirst = status == QSettings::NoError;
    }
    if (status != QSettings::NoError)
        return fail(status, reason);

    return replaceWith(path, text, asideFirst, out);
}

QSettings::Status replaceWithFreshFile(const QString& path, IniSaveReport* report)
{
    IniSaveReport unused;
    IniSaveReport& out = report ? *report : unused;
    out = IniSaveReport();
    return replaceWith(path, QByteArray(), true, out);
}
