/*
 * Converts TnvdSettings between its named fields and the seven-word calibration block, and fills
 * fields from the TNVD group of an INI defaults file. calibrationWords and setCalibrationWords use
 * the same word order, so one undoes the other, except that the sensor type keeps only 8 bits.
 * readTnvdDefaults walks a table of member pointers, so each key lands in its own 16-bit field.
 */
#include "link/tnvdsettings.h"

#include "base/inifile.h"

#include <QFileInfo>
#include <QSettings>

std::array<uint16_t, 7> TnvdSettings::calibrationWords() const
{
    return {encoderImpulses, sensorType, calPoint1, calValue1, calPoint2, calValue2, tempHysteresis};
}

void TnvdSettings::setCalibrationWords(const std::array<uint16_t, 7>& words)
{
    encoderImpulses = words[0];
    // Narrowed to 8 bits: a word of 0x0101 stores 0x01.
    sensorType = uint8_t(words[1]);
    calPoint1 = words[2];
    calValue1 = words[3];
    calPoint2 = words[4];
    calValue2 = words[5];
    tempHysteresis = words[6];
}

int readTnvdDefaults(const QString& path, TnvdSettings& settings)
{
    if (!QFileInfo(path).isFile())
        return -1;
    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    if (!iniFileReadable(ini))
        return -1;
    ini.beginGroup(QStringLiteral("TNVD"));
    struct Key {
        const char* name;
        // Only uint16_t members fit here, which is why sensorType has no key.
        uint16_t TnvdSettings::*field;
    };
    static const Key keys[] = {
        {"CDOT_P1", &TnvdSettings::calPoint1},  {"CDOT_P2", &TnvdSettings::calPoint2},
        {"CDATA_P1", &TnvdSettings::calValue1}, {"CDATA_P2", &TnvdSettings::calValue2},
        {"DIFF_TEMP", &TnvdSettings::tempHysteresis}, {"ENC_CNT", &TnvdSettings::encoderImpulses},
    };
    int taken = 0;
    for (const Key& key : keys) {
        const QVariant stored = ini.value(QLatin1String(key.name));
        bool ok = false;
        // Trimmed so that " 512 " still counts; text such as "1.5" sets ok false and leaves the
        // field as it was.
        const qulonglong number = stored.toString().trimmed().toULongLong(&ok);
        if (!stored.isValid() || !ok)
            continue;
        // Only the low 16 bits are kept: 70000 (0x11170) becomes 0x1170, which is 4464.
        settings.*key.field = uint16_t(number & 0xFFFF);
        ++taken;
    }
    ini.endGroup();
    // From 0 to 6, so a file with no usable key gives 0 rather than -1.
    return taken;
}
