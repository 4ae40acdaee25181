#include "base/configfile.h"

#include "base/messagebox.h"
#include "base/windowtexts.h"

#include <QDir>
#include <QFileInfo>

namespace {

const LanguageText kTitle{"Configuration", "Конфигурация", "Configurazione"};
const LanguageText kKeptAside{"The configuration file %1 cannot be read. It is kept as %2; "
                              "a new %1 with the default settings takes its place.",
                              "Файл конфигурации %1 не читается. Он сохранён как %2; "
                              "его место занимает новый %1 с настройками по умолчанию.",
                              "Il file di configurazione %1 non è leggibile. È conservato come %2; "
                              "al suo posto c'è un nuovo %1 con le impostazioni predefinite."};
const LanguageText kNotKeptAside{"The configuration file %1 cannot be read and could not be renamed to %2: "
                                 "the settings of this session will not be saved.",
                                 "Файл конфигурации %1 не читается и не может быть переименован в %2: "
                                 "настройки этого сеанса не будут сохранены.",
                                 "Il file di configurazione %1 non è leggibile e non può essere rinominato in %2: "
                                 "le impostazioni di questa sessione non saranno salvate."};

// The configuration boxes speak Russian whatever the operator's language,
// as the program's other configuration boxes do.
constexpr int kConfigBoxLanguage = 1;

} // namespace

void tellConfigNotWritten(const QString& path, const QString& reason)
{
    MessageRequest box;
    box.icon = QMessageBox::Warning;
    box.title = QString::fromUtf8("Конфигурация");
    box.text = QString::fromUtf8("Ошибка записи файла конфигурации: ") + QDir::toNativeSeparators(QDir::cleanPath(path));
    box.informativeText = reason;
    messageBoxes().show(nullptr, box);
}

void tellConfigKeptAside(const QString& path, const IniKeptAside& aside, int language)
{
    const QString name = QFileInfo(path).fileName();
    const QString asideName = QFileInfo(aside.asidePath).fileName();
    const LanguageText& text = aside.moved ? kKeptAside : kNotKeptAside;
    msg::warning(nullptr, kTitle.pick(language), text.pick(language).arg(name, asideName));
}

QSettings::Status saveConfigGroup(const QString& path, const QString& group, const IniValues& values)
{
    IniSaveReport report;
    const QSettings::Status status = saveIniGroup(path, group, values, &report);
    if (report.keptAside.needed)
        tellConfigKeptAside(path, report.keptAside, kConfigBoxLanguage);
    // A file that could not be kept aside has had its box.
    if (status != QSettings::NoError && !(report.keptAside.needed && !report.keptAside.moved))
        tellConfigNotWritten(path, report.reason);
    return status;
}
