// "tnvd.ini" as the connection dialog's "default" button reads it: each of
// the six keys of the group TNVD that holds a number is taken in 16 bits
// (what the dialog's spin boxes and encoder list hold), and every other key
// leaves its field as it was. The count returned is the count of keys taken;
// a file QSettings cannot read is told as a missing one, and nothing taken.

#include "base/inifile.h"
#include "filetarget.h"
#include "link/tnvdsettings.h"

#include <QSettings>

namespace {

struct DefaultKey {
    const char* key;
    uint16_t TnvdSettings::*field;
};

const DefaultKey kKeys[] = {
    {"CDOT_P1", &TnvdSettings::calPoint1},          {"CDOT_P2", &TnvdSettings::calPoint2},
    {"CDATA_P1", &TnvdSettings::calValue1},         {"CDATA_P2", &TnvdSettings::calValue2},
    {"DIFF_TEMP", &TnvdSettings::tempHysteresis},   {"ENC_CNT", &TnvdSettings::encoderImpulses},
};

// Values no key of a file can give: a word kept from before shows.
TnvdSettings before()
{
    TnvdSettings settings;
    settings.calPoint1 = 11;
    settings.calPoint2 = 12;
    settings.calValue1 = 13;
    settings.calValue2 = 14;
    settings.tempHysteresis = 15;
    settings.encoderImpulses = 16;
    settings.sensorType = 1;
    settings.angleOn = true;
    return settings;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const filetarget::AppFolder folder;
    const QString path = folder.write(QStringLiteral("tnvd.ini"), data, size);
    const TnvdSettings old = before();
    TnvdSettings settings = old;
    const int taken = readTnvdDefaults(path, settings);

    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    if (!iniFileReadable(ini)) {
        // Told as a missing file is, and nothing taken.
        FUZZ_CHECK(taken == -1);
        for (const DefaultKey& key : kKeys)
            FUZZ_CHECK(settings.*key.field == old.*key.field);
        return 0;
    }
    ini.beginGroup(QStringLiteral("TNVD"));
    int numbers = 0;
    for (const DefaultKey& key : kKeys) {
        bool ok = false;
        const qulonglong stored = ini.value(QLatin1String(key.key)).toString().trimmed().toULongLong(&ok);
        if (ok) {
            ++numbers;
            FUZZ_CHECK(settings.*key.field == uint16_t(stored & 0xFFFF));
        } else {
            FUZZ_CHECK(settings.*key.field == old.*key.field);
        }
    }
    FUZZ_CHECK(taken == numbers);
    // The sensor type and the display flags are no defaults of this file.
    FUZZ_CHECK(settings.sensorType == old.sensorType && settings.angleOn == old.angleOn);
    FUZZ_CHECK(settings.pumpOn == old.pumpOn && settings.cyclesOn == old.cyclesOn);
    return 0;
}
