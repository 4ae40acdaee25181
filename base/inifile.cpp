#include "base/inifile.h"

#include "base/log.h"

#include <QFile>
#include <QSettings>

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

} // namespace

bool iniFileReadable(const QSettings& ini)
{
    QFile file(ini.fileName());
    if (!file.open(QIODevice::ReadOnly))
        return true;
    if (!mayHoldStoredObject(file.readAll()))
        return true;
    logLine(QStringLiteral("[Warn] ") + ini.fileName() + QStringLiteral(" cannot be read: it holds a stored object"));
    return false;
}
