// The flow meter's 13 calibration words as "./config.ini" and "cpfm.ini"
// give them: each word is its default or the number stored, whole (never
// what is left of a larger one cut to 16 bits), never 0 where the word's
// box starts above 0 and never above 64000; the words saved into the input's own file through the settings
// writer read again as they were, and the file the writer leaves is one
// the next start reads (or the input was kept aside whole); a file that
// could hold a stored Qt object gives the defaults. The same bytes also go
// as one stored value through each word's rule.

#include "base/inifile.h"
#include "cpfm/cpfmcalibration.h"
#include "filetarget.h"

#include <QFile>
#include <QSettings>

namespace {

void checkWord(int index, uint16_t word, const QVariant& stored)
{
    const CPFmWordRule& rule = cpfmWordRule(index);
    FUZZ_CHECK(word <= 64000);
    FUZZ_CHECK(word != 0 || rule.minimum == 0);
    // 0 for a text that is no number.
    if (word != rule.defaultValue)
        FUZZ_CHECK(stored.isValid() && word == stored.toString().trimmed().toULongLong());
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

CPFmCalibration readBack(const QString& path)
{
    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    return readCalibration(ini);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const filetarget::AppFolder folder;
    const QString path = folder.write(QStringLiteral("config.ini"), data, size);
    const QByteArray input(reinterpret_cast<const char*>(data), int(size));
    CPFmCalibration words = defaultCalibration();
    {
        QSettings ini(path, QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        words = readCalibration(ini);
        if (iniFileReadable(ini)) {
            for (int i = 0; i < kCPFmCalibrationWords; ++i) {
                const QString key = QLatin1String(kCPFmGroup) + QLatin1Char('/') + QLatin1String(cpfmWordRule(i).key);
                checkWord(i, words[size_t(i)], ini.value(key));
            }
        } else {
            // Not one value of such a file is read: its words are the defaults.
            FUZZ_CHECK(words == defaultCalibration());
        }
    }

    // Saved into the input's own file, as at shutdown.
    const QString aside = keptAsidePath(path);
    const bool rewritable = iniFileRewritable(path);
    FUZZ_CHECK(saveIniGroup(path, QLatin1String(kCPFmGroup), calibrationIniValues(words)) == QSettings::NoError);
    FUZZ_CHECK(iniFileRewritable(path));
    FUZZ_CHECK(readBack(path) == words);
    FUZZ_CHECK(QFile::exists(aside) == !rewritable);
    if (!rewritable) {
        FUZZ_CHECK(fileBytes(aside) == input);
        QFile::remove(aside);
    }

    const QString text = QString::fromUtf8(input);
    for (int i = 0; i < kCPFmCalibrationWords; ++i)
        checkWord(i, calibrationWordFromIni(i, QVariant(text)), QVariant(text));
    return 0;
}
