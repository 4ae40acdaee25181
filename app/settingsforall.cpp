/*
 * Keeps the program-wide panel switches and language code in step with one group of the
 * configuration file. The constructor builds the form and reads the group into the members and
 * check boxes. The button box copies the check boxes back and writes all four keys through
 * saveConfigGroup, while saveLanguage writes only the language key. Values are parsed from their
 * text, so the way a key is spelled decides what it means.
 */
#include "app/settingsforall.h"
#include "ui_settingsforall.h"

#include "base/configfile.h"
#include "base/inifile.h"
#include "base/messagebox.h"
#include "base/seams.h"

#include <QFileInfo>
#include <QSettings>

namespace {

const QString kConfigFile = QStringLiteral("./config.ini");
const QString kGroup = QStringLiteral("SETTING_FOR_ALL");
const QString kTnvdKey = QStringLiteral("TNVD_WINDOW_ON");
const QString kCpTesterKey = QStringLiteral("CPTESTER_WINDOW_ON");
const QString kCpFmKey = QStringLiteral("CPFM_WINDOW_ON");
const QString kLanguageKey = QStringLiteral("LANGUAGE_SET");

QString configPath()
{
    return appPath(kConfigFile);
}

void openIni(QSettings& ini)
{
    // The UTF-8 codec lets non-ASCII values decode, and with the group open the bare key names
    // below address its entries.
    ini.setIniCodec("UTF-8");
    ini.beginGroup(kGroup);
}

// A key that is there but reads as no boolean counts as off.
void readFlag(const QSettings& ini, const QString& key, bool& flag)
{
    if (!ini.contains(key))
        return;
    const QString text = ini.value(key).toString().trimmed().toLower();
    // Case and surrounding spaces are ignored: " TRUE " and "1" turn a panel on, while "yes" or
    // "2" turn it off.
    flag = text == QLatin1String("true") || text == QLatin1String("1");
}

// A key that is there but reads as no number counts as English.
void readCode(const QSettings& ini, const QString& key, int& code)
{
    if (!ini.contains(key))
        return;
    bool ok = false;
    const int read = ini.value(key).toString().trimmed().toInt(&ok);
    // For example, " 2 " gives 2 and "ru" gives 0; the range is not checked here.
    code = ok ? read : 0;
}

} // namespace

SettingsForAll::SettingsForAll(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::SettingsForAll)
{
    ui->setupUi(this);
    readConfig();
}

SettingsForAll::~SettingsForAll()
{
    delete ui;
}

void SettingsForAll::readConfig()
{
    QSettings ini(configPath(), QSettings::IniFormat);
    // A file that could hold a stored object is read as no file at all.
    if (!QFileInfo::exists(configPath()) || !iniFileReadable(ini)) {
        msg::information(nullptr, QString::fromUtf8("Конфигурация"),
                         QString::fromUtf8("Ошибка чтения файла конфигурации: ") + kConfigFile);
        return;
    }
    openIni(ini);
    readFlag(ini, kTnvdKey, tnvdWindowOn);
    readFlag(ini, kCpTesterKey, cptesterWindowOn);
    readFlag(ini, kCpFmKey, cpfmWindowOn);
    readCode(ini, kLanguageKey, language);
    ini.endGroup();

    // These lines are reached only after a successful read, so the boxes show the stored flags.
    ui->checkBox_tnvd->setChecked(tnvdWindowOn);
    ui->checkBox_cp_fm->setChecked(cpfmWindowOn);
    ui->checkBox_cp_tester->setChecked(cptesterWindowOn);
}

void SettingsForAll::saveLanguage()
{
    saveConfigGroup(configPath(), kGroup, {{kLanguageKey, language}});
}

void SettingsForAll::on_buttonBox_clicked(QAbstractButton*)
{
    tnvdWindowOn = ui->checkBox_tnvd->isChecked();
    cpfmWindowOn = ui->checkBox_cp_fm->isChecked();
    cptesterWindowOn = ui->checkBox_cp_tester->isChecked();

    saveConfigGroup(configPath(), kGroup,
                 {{kTnvdKey, tnvdWindowOn},
                  {kCpTesterKey, cptesterWindowOn},
                  {kCpFmKey, cpfmWindowOn},
                  {kLanguageKey, language}});
}
