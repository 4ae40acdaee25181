// "./config.ini" as the test bench reads it while it is built: the style,
// the interface, the four periods and the sensor settings of the group TNVD.
// Every period lies in 1..64000, and one that is not its default is the
// number stored, never a larger one cut to 16 bits; the sensor type is 0 or
// 1. A file that is there opens no box but the style's warning; one that
// QSettings cannot read gives every default.

#include "filetarget.h"
#include "link/deviceconfig.h"
#include "tnvd/tnvdconfig.h"

#include <QSettings>

namespace {

using Period = uint16_t DeviceConfig::*;

struct PeriodKey {
    const char* key;
    Period field;
};

const PeriodKey kPeriods[] = {
    {"STATUSBAR_TIMEOUT", &DeviceConfig::statusBarTimeout},
    {"SEND_TIMEOUT", &DeviceConfig::sendTimeout},
    {"CONNECT_CHECK_TIMEOUT", &DeviceConfig::connectCheckTimeout},
    {"PRESS_BUTT_TIMEOUT", &DeviceConfig::pressButtTimeout},
};

// What the file holds under `key` of the group TNVD, as text.
QString storedText(const QString& path, const char* key)
{
    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    return ini.value(QStringLiteral("TNVD/") + QLatin1String(key)).toString().trimmed();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    filetarget::CountedBoxes& boxes = filetarget::application();
    boxes.shown = 0;
    const filetarget::AppFolder folder;
    const QString path = folder.write(QStringLiteral("config.ini"), data, size);

    DeviceConfig config;
    // Every field is read; none is kept from before.
    config.sendTimeout = 0;
    config.termoSensorType = 7;
    readConfig(QStringLiteral("./config.ini"), config);
    FUZZ_CHECK(boxes.shown <= 1);

    const DeviceConfig defaults;
    for (const PeriodKey& period : kPeriods) {
        const uint16_t value = config.*period.field;
        FUZZ_CHECK(value >= 1 && value <= 64000);
        if (value != defaults.*period.field)
            FUZZ_CHECK(storedText(path, period.key).toLongLong() == value);
    }
    FUZZ_CHECK(config.termoSensorType <= 1);
    if (config.termoSensorType != defaults.termoSensorType)
        FUZZ_CHECK(storedText(path, "TERMO_SENSOR_TYPE").toLongLong() == config.termoSensorType);
    FUZZ_CHECK(config.tnvdInterface == config.tnvdInterface.trimmed());
    FUZZ_CHECK(config.style == config.style.trimmed());
    return 0;
}
