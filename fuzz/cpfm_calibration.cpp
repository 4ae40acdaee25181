// The flow meter's 13 calibration words as "./config.ini" and "cpfm.ini"
// give them: each word within its spin box's range or its default, one that
// is not its default being the number stored (never one cut to 16 bits),
// and the words written back at shutdown read again as they were; a file
// that could hold a stored Qt object gives the defaults. The same
// bytes also go as one stored value through each word's rule.

#include "base/inifile.h"
#include "cpfm/cpfmcalibration.h"
#include "filetarget.h"

#include <QSettings>

namespace {

void checkWord(int index, uint16_t word, const QString& stored)
{
    const CPFmWordRule& rule = cpfmWordRule(index);
    FUZZ_CHECK(word == rule.defaultValue || (word >= rule.minimum && word <= rule.maximum));
    FUZZ_CHECK(clampToSpinRange(index, word) == word);
    if (word != rule.defaultValue)
        FUZZ_CHECK(stored.trimmed().toLongLong() == word);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const filetarget::AppFolder folder;
    const QString path = folder.write(QStringLiteral("config.ini"), data, size);
    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    const CPFmCalibration words = readCalibration(ini);
    if (iniFileReadable(ini)) {
        for (int i = 0; i < kCPFmCalibrationWords; ++i) {
            const QString key = QLatin1String(kCPFmGroup) + QLatin1Char('/') + QLatin1String(cpfmWordRule(i).key);
            checkWord(i, words[size_t(i)], ini.value(key).toString());
        }
    } else {
        // Not one value of such a file is read: its words are the defaults.
        FUZZ_CHECK(words == defaultCalibration());
    }

    const QString back = folder.write(QStringLiteral("cpfm.ini"), nullptr, 0);
    {
        QSettings written(back, QSettings::IniFormat);
        written.setIniCodec("UTF-8");
        writeCalibration(written, words);
    }
    QSettings again(back, QSettings::IniFormat);
    again.setIniCodec("UTF-8");
    FUZZ_CHECK(readCalibration(again) == words);

    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    for (int i = 0; i < kCPFmCalibrationWords; ++i)
        checkWord(i, calibrationWordFromIni(i, QVariant(text)), text);
    return 0;
}
