#include "base/inifile.h"

#include "base/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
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

// The text QSettings writes for an INI file holding `original` once
// `values` are put into `group`. Every key of `original` is set again to
// what it holds, so the text is QSettings' own rewrite of the whole file
// whichever keys a save touches. Made in a scratch file of the temporary
// folder; nothing when that cannot be made. Call only for an `original`
// that passed mayHoldStoredObject: its values are read here.
std::optional<QByteArray> rewrittenText(const QByteArray& original, const QString& group, const IniValues& values)
{
    QTemporaryFile scratch(QDir::tempPath() + QStringLiteral("/korvane-ini-XXXXXX.ini"));
    if (!scratch.open() || scratch.write(original) != original.size() || !scratch.flush())
        return std::nullopt;
    const QString name = scratch.fileName();
    scratch.close();
    {
        QSettings ini(name, QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        const QStringList keys = ini.allKeys();
        for (const QString& key : keys)
            ini.setValue(key, ini.value(key));
        ini.beginGroup(group);
        for (const IniValue& v : values)
            ini.setValue(v.key, v.value);
        ini.endGroup();
        ini.sync();
        // A format error only says some line of `original` was not taken.
        if (ini.status() == QSettings::AccessError)
            return std::nullopt;
    }
    return fileBytes(name);
}

// Whether a file holding `text` is read, and read again once rewritten.
// When the rewrite cannot be tried, the file counts as rewritable: the
// save that follows tries again and says why it failed.
bool textRewritable(const QByteArray& text)
{
    if (mayHoldStoredObject(text))
        return false;
    const std::optional<QByteArray> rewritten = rewrittenText(text, QString(), {});
    return !rewritten || !mayHoldStoredObject(*rewritten);
}

IniKeptAside keepAside(const QString& path)
{
    IniKeptAside aside;
    aside.needed = true;
    aside.asidePath = keptAsidePath(path);
    aside.moved = QFile::rename(path, aside.asidePath);
    if (aside.moved)
        warn(path + QStringLiteral(" cannot be read: kept as ") + aside.asidePath);
    else
        warn(path + QStringLiteral(" cannot be read and could not be kept as ") + aside.asidePath);
    return aside;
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

QSettings::Status saveIniGroup(const QString& path, const QString& group, const IniValues& values)
{
    const QFileInfo info(path);
    QByteArray original;
    if (info.exists() || info.isSymLink()) {
        const std::optional<QByteArray> text = info.isFile() ? fileBytes(path) : std::nullopt;
        if (!text) {
            warn(path + QStringLiteral(" not written: it cannot be opened"));
            return QSettings::AccessError;
        }
        original = *text;
        if (!textRewritable(original)) {
            if (!keepAside(path).moved)
                return QSettings::AccessError;
            original.clear();
        }
    }
    const std::optional<QByteArray> text = rewrittenText(original, group, values);
    if (!text) {
        warn(path + QStringLiteral(" not written: no scratch file in ") + QDir::tempPath());
        return QSettings::AccessError;
    }
    if (mayHoldStoredObject(*text)) {
        warn(path + QStringLiteral(" not written: it would not read back"));
        return QSettings::FormatError;
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(*text) != text->size() || !out.commit()) {
        warn(path + QStringLiteral(" not written: ") + out.errorString());
        return QSettings::AccessError;
    }
    return QSettings::NoError;
}
