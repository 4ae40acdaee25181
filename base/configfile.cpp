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
// config.ini a symbolic link (to %3): the link stays, and the file it leads
// to takes the fresh text once its own is copied aside.
const LanguageText kLinkedKeptAside{"The configuration file %1 cannot be read. Its text (from %3, to which %1 links) "
                                    "is kept as %2; the default settings are there now, and %1 still links there.",
                                    "Файл конфигурации %1 не читается. Его текст (из %3, на который ссылается %1) "
                                    "сохранён как %2; теперь там настройки по умолчанию, и %1 по-прежнему ссылается туда.",
                                    "Il file di configurazione %1 non è leggibile. Il suo testo (da %3, a cui %1 rimanda) "
                                    "è conservato come %2; ora lì ci sono le impostazioni predefinite e %1 rimanda ancora lì."};
const LanguageText kLinkedNotKeptAside{"The configuration file %1 cannot be read, and the text of %3, to which it links, "
                                       "could not be copied to %2: the settings of this session will not be saved.",
                                       "Файл конфигурации %1 не читается, и текст файла %3, на который он ссылается, "
                                       "не может быть скопирован в %2: настройки этого сеанса не будут сохранены.",
                                       "Il file di configurazione %1 non è leggibile e il testo di %3, a cui rimanda, "
                                       "non può essere copiato in %2: le impostazioni di questa sessione non saranno salvate."};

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
    MessageRequest box;
    box.icon = QMessageBox::Warning;
    box.title = kTitle.pick(language);
    if (aside.linkedFile.isEmpty()) {
        box.text = (aside.kept ? kKeptAside : kNotKeptAside).pick(language).arg(name, asideName);
    } else {
        const LanguageText& text = aside.kept ? kLinkedKeptAside : kLinkedNotKeptAside;
        box.text = text.pick(language).arg(name, asideName, QDir::toNativeSeparators(aside.linkedFile));
    }
    if (!aside.kept)
        box.informativeText = aside.reason;
    messageBoxes().show(nullptr, box);
}

QSettings::Status saveConfigGroup(const QString& path, const QString& group, const IniValues& values)
{
    IniSaveReport report;
    const QSettings::Status status = saveIniGroup(path, group, values, &report);
    if (report.keptAside.needed)
        tellConfigKeptAside(path, report.keptAside, kConfigBoxLanguage);
    // A file that could not be kept aside has had its box.
    if (status != QSettings::NoError && !(report.keptAside.needed && !report.keptAside.kept))
        tellConfigNotWritten(path, report.reason);
    return status;
}
