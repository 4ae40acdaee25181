/*
 * Fills the bench's part of the shared DeviceConfig from an INI file. The path is resolved against
 * the application folder, and a missing file is reported in a box but does not stop the read. Keys
 * are read when QSettings can read the file, and otherwise the same fields take their defaults.
 * The style is then applied and the four periods are logged.
 */
#include "tnvd/tnvdconfig.h"

#include "base/appstyle.h"
#include "base/inifile.h"
#include "base/log.h"
#include "base/messagebox.h"
#include "base/seams.h"
#include "link/deviceconfig.h"

#include <QFileInfo>
#include <QSettings>

namespace {

// The number stored under `key`; `fallback` when it is missing or no number.
long long storedNumber(const QSettings& ini, const QString& key, long long fallback)
{
    // A missing key gives an empty string, which fails to parse: " 250 " gives 250, while "" or
    // "abc" gives the fallback.
    bool ok = false;
    const long long number = ini.value(key).toString().trimmed().toLongLong(&ok);
    return ok ? number : fallback;
}

uint16_t period(const QSettings& ini, const char* key, uint16_t fallback)
{
    return DeviceConfig::periodOrDefault(storedNumber(ini, QLatin1String(key), fallback), fallback);
}

// The fields this reader owns, from the file's keys.
void readKeys(QSettings& ini, DeviceConfig& config)
{
    // A default-constructed record supplies every fallback.
    const DeviceConfig defaults;
    // Read before beginGroup, so STYLE is a top-level key; the keys below come from [TNVD].
    config.style = ini.value(QStringLiteral("STYLE"), defaults.style).toString().trimmed();
    ini.beginGroup(QStringLiteral("TNVD"));
    // Upper-cased, so "usb" and "USB" read the same.
    config.tnvdInterface = ini.value(QStringLiteral("INTERFACE"), defaults.tnvdInterface).toString().toUpper().trimmed();
    config.statusBarTimeout = period(ini, "STATUSBAR_TIMEOUT", defaults.statusBarTimeout);
    config.sendTimeout = period(ini, "SEND_TIMEOUT", defaults.sendTimeout);
    config.connectCheckTimeout = period(ini, "CONNECT_CHECK_TIMEOUT", defaults.connectCheckTimeout);
    config.pressButtTimeout = period(ini, "PRESS_BUTT_TIMEOUT", defaults.pressButtTimeout);
    const long long sensor = storedNumber(ini, QStringLiteral("TERMO_SENSOR_TYPE"), defaults.termoSensorType);
    // Only 0 or 1 is kept: 2 or -1 takes the default.
    config.termoSensorType = (sensor == 0 || sensor == 1) ? uint8_t(sensor) : defaults.termoSensorType;
    // Cut to 16 bits with no range check: 70000 becomes 4464 and -1 becomes 65535.
    config.encoderImpulseCnt = uint16_t(storedNumber(ini, QStringLiteral("ENCODER_IMPULSE_CNT"), defaults.encoderImpulseCnt) & 0xFFFF);
    ini.endGroup();
}

// The same fields as from a file without keys.
void takeDefaults(DeviceConfig& config)
{
    // Sets exactly the eight fields readKeys sets; the rest of config is left as it was.
    const DeviceConfig defaults;
    config.style = defaults.style;
    config.tnvdInterface = defaults.tnvdInterface;
    config.statusBarTimeout = defaults.statusBarTimeout;
    config.sendTimeout = defaults.sendTimeout;
    config.connectCheckTimeout = defaults.connectCheckTimeout;
    config.pressButtTimeout = defaults.pressButtTimeout;
    config.termoSensorType = defaults.termoSensorType;
    config.encoderImpulseCnt = defaults.encoderImpulseCnt;
}

} // namespace

void readConfig(const QString& path, DeviceConfig& config)
{
    const QString file = QFileInfo(path).isAbsolute() ? path : appPath(path);
    // Reading goes on after the box; a file with no keys leaves every field at its default on
    // either branch below.
    if (!QFileInfo(file).isFile())
        msg::information(nullptr, QString::fromUtf8("Конфигурация"),
                         QString::fromUtf8("Отсутствует файл конфигурации  ") + path);
    QSettings ini(file, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    // A file QSettings cannot read counts as one without keys.
    if (iniFileReadable(ini))
        readKeys(ini, config);
    else
        takeDefaults(config);
    // Runs on both branches, so the default style is applied when no key was read.
    applyApplicationStyle(config.style);
    // Logged in the order status bar, send, connect check, press button.
    logLine(QStringLiteral("status_bar=") + QString::number(config.statusBarTimeout) + QLatin1Char(' ')
            + QString::number(config.sendTimeout) + QLatin1Char(' ') + QString::number(config.connectCheckTimeout)
            + QLatin1Char(' ') + QString::number(config.pressButtTimeout));
}
