/*
 * Turns the outcome of saving or replacing the configuration file into at most one warning box.
 * The public functions call the inifile layer, which fills an IniSaveReport and returns a
 * QSettings status. If the report says the file had to go aside, tellWhatBecameOf explains what
 * came of it; otherwise a failure gets a plain box. tellWhatBecameOf picks one of six
 * three-language texts by three facts: whether the text was kept aside, whether the following
 * write ended without error, and whether the path was a symbolic link. Every box is shown through
 * messageBoxes() with no parent window.
 */
#include "base/configfile.h"

#include "base/messagebox.h"
#include "base/windowtexts.h"

#include <QDir>
#include <QFileInfo>

namespace {

// This is the title of the language-dependent boxes; the plain write error box below uses its own
// fixed Russian title.
const LanguageText kTitle{"Configuration", "Конфигурация", "Configurazione"};
// QString::arg replaces every %1, so the file name appears in both places; %2 is the name of the
// aside file.
const LanguageText kKeptAside{"The configuration file %1 cannot be read. It is kept as %2; "
                              "a new %1 with the default settings takes its place.",
                              "Файл конфигурации %1 не читается. Он сохранён как %2; "
                              "его место занимает новый %1 с настройками по умолчанию.",
                              "Il file di configurazione %1 non è leggibile. È conservato come %2; "
                              "al suo posto c'è un nuovo %1 con le impostazioni predefinite."};
// This text is used when keeping the file aside failed, and the reason it failed is shown under
// it.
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
// Here %3 is the link's target from the report's linkedFile, written with the platform's
// separators.
const LanguageText kLinkedNotKeptAside{"The configuration file %1 cannot be read, and the text of %3, to which it links, "
                                       "could not be copied to %2: the settings of this session will not be saved.",
                                       "Файл конфигурации %1 не читается, и текст файла %3, на который он ссылается, "
                                       "не может быть скопирован в %2: настройки этого сеанса не будут сохранены.",
                                       "Il file di configurazione %1 non è leggibile e il testo di %3, a cui rimanda, "
                                       "non può essere copiato in %2: le impostazioni di questa sessione non saranno salvate."};

// The fresh file could not be written (a read-only mount, a full disk):
// nothing was kept aside and the file there is as it was.
const LanguageText kNotReplaced{"The configuration file %1 cannot be read, and no new %1 could be written "
                                "in its place: it was left unchanged.",
                                "Файл конфигурации %1 не читается, и на его место не удалось записать "
                                "новый %1: он оставлен без изменений.",
                                "Il file di configurazione %1 non è leggibile e al suo posto non è stato "
                                "possibile scrivere un nuovo %1: è rimasto com'era."};
// Unlike in the other texts, %2 here is the resolved target of the link, not the name of an aside
// file.
const LanguageText kLinkedNotReplaced{"The configuration file %1 cannot be read, and %2, to which it links, "
                                      "could not be written: %2 was left unchanged.",
                                      "Файл конфигурации %1 не читается, и файл %2, на который он ссылается, "
                                      "не удалось записать: %2 оставлен без изменений.",
                                      "Il file di configurazione %1 non è leggibile e %2, a cui rimanda, "
                                      "non può essere scritto: %2 è rimasto com'era."};
// Kept aside, then the fresh file failed to take its place and the kept
// one could not be put back.
const LanguageText kKeptNotReplaced{"The configuration file %1 cannot be read. It is kept as %2, but no new %1 "
                                    "could be written in its place.",
                                    "Файл конфигурации %1 не читается. Он сохранён как %2, но новый %1 "
                                    "на его место записать не удалось.",
                                    "Il file di configurazione %1 non è leggibile. È conservato come %2, ma al suo "
                                    "posto non è stato possibile scrivere un nuovo %1."};
// This text, like its plain counterpart, is chosen when the text was kept aside but the status
// afterwards is not NoError.
const LanguageText kLinkedKeptNotReplaced{"The configuration file %1 cannot be read. Its text (from %3, to which %1 "
                                          "links) is kept as %2, but %3 could not be written: it still holds that text.",
                                          "Файл конфигурации %1 не читается. Его текст (из %3, на который ссылается "
                                          "%1) сохранён как %2, но записать %3 не удалось: в нём прежний текст.",
                                          "Il file di configurazione %1 non è leggibile. Il suo testo (da %3, a cui %1 "
                                          "rimanda) è conservato come %2, ma %3 non può essere scritto: contiene "
                                          "ancora quel testo."};

// The configuration boxes speak Russian whatever the operator's language,
// as the program's other configuration boxes do.
constexpr int kConfigBoxLanguage = 1;

} // namespace

// The box is always in Russian, whatever the operator's language; the path is shown with its . and
// .. parts removed and with the platform's separators.
void tellConfigNotWritten(const QString& path, const QString& reason)
{
    MessageRequest box;
    box.icon = QMessageBox::Warning;
    box.title = QString::fromUtf8("Конфигурация");
    box.text = QString::fromUtf8("Ошибка записи файла конфигурации: ") + QDir::toNativeSeparators(QDir::cleanPath(path));
    box.informativeText = reason;
    messageBoxes().show(nullptr, box);
}

namespace {

// The box for a file that had to go aside, as the save or start that met it
// left it: `report` and `status` are what the replacing came to.
void tellWhatBecameOf(const QString& path, const IniSaveReport& report, QSettings::Status status, int language)
{
    const IniKeptAside& aside = report.keptAside;
    const QString name = QFileInfo(path).fileName();
    const QString asideName = QFileInfo(aside.asidePath).fileName();
    // A non-empty linkedFile selects the linked texts and their third argument.
    const bool linked = !aside.linkedFile.isEmpty();
    // The status belongs to the save or fresh write that followed the keeping aside.
    const bool replaced = status == QSettings::NoError;
    const LanguageText* text = nullptr;
    // For example, kept, NoError and no link give kKeptAside; a failed keep gives a not-kept text
    // whatever the status.
    if (!aside.kept)
        text = linked ? &kLinkedNotKeptAside : &kNotKeptAside;
    else if (replaced)
        text = linked ? &kLinkedKeptAside : &kKeptAside;
    else
        text = linked ? &kLinkedKeptNotReplaced : &kKeptNotReplaced;
    MessageRequest box;
    box.icon = QMessageBox::Warning;
    box.title = kTitle.pick(language);
    // Only the linked texts take the third argument, the target path.
    box.text = linked ? text->pick(language).arg(name, asideName, QDir::toNativeSeparators(aside.linkedFile))
                      : text->pick(language).arg(name, asideName);
    // The second line holds the reason keeping aside failed, or else the reason the write failed;
    // a file that was kept and replaced gets no second line.
    if (!aside.kept)
        box.informativeText = aside.reason;
    else if (!replaced)
        box.informativeText = report.reason;
    messageBoxes().show(nullptr, box);
}

// The file could not be replaced and was not kept aside: it is as it was.
void tellConfigNotReplaced(const QString& path, const QString& reason, int language)
{
    const QFileInfo info(path);
    MessageRequest box;
    box.icon = QMessageBox::Warning;
    box.title = kTitle.pick(language);
    // For a link, the box names the file the link resolves to, since that file is the one that
    // could not be written.
    if (info.isSymLink())
        box.text = kLinkedNotReplaced.pick(language).arg(info.fileName(),
                                                         QDir::toNativeSeparators(info.canonicalFilePath()));
    else
        box.text = kNotReplaced.pick(language).arg(info.fileName());
    box.informativeText = reason;
    messageBoxes().show(nullptr, box);
}

} // namespace

void replaceUnrewritableConfig(const QString& path, int language)
{
    // A file that the saves would leave readable is kept as it is, and no box appears.
    if (iniFileRewritable(path))
        return;
    IniSaveReport report;
    // The old text is kept aside, an empty file is written in its place, and the report is filled
    // along the way.
    const QSettings::Status status = replaceWithFreshFile(path, &report);
    // Without an attempt to keep it aside, no fresh file could be written at all, so the file
    // stands unchanged and only the reason is told.
    if (report.keptAside.needed)
        tellWhatBecameOf(path, report, status, language);
    else
        tellConfigNotReplaced(path, report.reason, language);
}

QSettings::Status saveConfigGroup(const QString& path, const QString& group, const IniValues& values)
{
    IniSaveReport report;
    // The report tells whether the file went aside on the way and why anything failed.
    const QSettings::Status status = saveIniGroup(path, group, values, &report);
    // A file that went aside gets one box, which says whether the save was
    // made in its place.
    if (report.keptAside.needed)
        tellWhatBecameOf(path, report, status, kConfigBoxLanguage);
    else if (status != QSettings::NoError)
        tellConfigNotWritten(path, report.reason);
    // The status is returned after any box, so callers can still act on a failed save.
    return status;
}
