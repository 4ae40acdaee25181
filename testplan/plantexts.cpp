/*
 * Holds the plan-file messages in three languages and shows them in message boxes for the chooser
 * and the editor. Each PlanMessages function picks the title and text for the language code and
 * fills the %1 to %3 places with a name, a path, numbers or a reason. Some functions append a
 * sentence that begins with a line feed. reasonText maps PlanFile::WriteResult to a reason line,
 * and shownName cuts long plan names before they reach a box. All texts live in one constant
 * instance built once.
 */
#include "testplan/plantexts.h"

#include "base/messagebox.h"

#include <QDir>
#include <QStringList>

namespace {

// Each PlanText lists English, Russian and Italian in that order; the functions below fill the %1,
// %2 and %3 places with QString::arg, so every language must keep the same places.
struct PlanMessageTexts {
    PlanText nameTitle{"Plan name", "Название тест плана", "Nome della prova"};
    // %1 is the name as shownName cuts it, %2 the byte limit of a file name in the plan folder.
    PlanText nameText{
        "The plan name \"%1\" cannot be used as a file name.\n"
        "It must not be empty and must not contain / \\ : .. , a line break or a zero character,\n"
        "and with \".csv\" it must fit in %2 bytes (a Cyrillic letter takes two).\n"
        "The plan was not saved.",
        "Название тест плана \"%1\" нельзя использовать как имя файла.\n"
        "Оно не должно быть пустым и не должно содержать / \\ : .. , перевод строки или нулевой символ,\n"
        "а вместе с \".csv\" должно занимать не больше %2 байт (русская буква занимает два).\n"
        "Тест план не сохранён.",
        "Il nome della prova \"%1\" non può essere usato come nome di file.\n"
        "Non deve essere vuoto e non deve contenere / \\ : .. , un a capo o un carattere nullo,\n"
        "e con \".csv\" deve stare in %2 byte (una lettera cirillica ne occupa due).\n"
        "La prova non è stata salvata."};
    PlanText stepNameTitle{"Step name", "Название этапа", "Nome della fase"};
    PlanText stepNameText{
        "The step name \"%1\" cannot be used.\n"
        "It must not contain a comma, a line break or a zero character.\n"
        "The step was not changed.",
        "Название этапа \"%1\" нельзя использовать.\n"
        "Оно не должно содержать запятую, перевод строки или нулевой символ.\n"
        "Этап не изменён.",
        "Il nome della fase \"%1\" non può essere usato.\n"
        "Non deve contenere una virgola, un a capo o un carattere nullo.\n"
        "La fase non è stata modificata."};
    PlanText damagedTitle{"Damaged steps", "Повреждённые этапы", "Fasi danneggiate"};
    // The 120 in this text and in the two texts on incomplete steps is written out, not taken from
    // PlanField::editorFieldCount, so they change together; %1 is the list of step numbers.
    PlanText damagedText{
        "Steps %1 of this plan are incomplete (fewer than 120 fields).\n"
        "They are kept as they are unless you change them; the CP tester does not run them.",
        "Этапы %1 этого тест плана неполные (меньше 120 полей).\n"
        "Они сохраняются без изменений, пока вы их не измените; CP tester их не выполняет.",
        "Le fasi %1 di questa prova sono incomplete (meno di 120 campi).\n"
        "Restano come sono finché non le modifichi; il CP tester non le esegue."};
    // Starts with a line feed because damagedSteps appends it to damagedText when step 1 is among
    // the listed steps.
    PlanText firstStepDamagedText{"\nThe plan can be saved only once step 1 is complete.",
                                  "\nТест план можно сохранить, только когда этап 1 полный.",
                                  "\nLa prova può essere salvata solo quando la fase 1 è completa."};
    PlanText incompleteFirstStepText{
        "Step 1 of this plan is incomplete (fewer than 120 fields), so the plan cannot be saved.\n"
        "Change a value of step 1 or delete it.",
        "Этап 1 этого тест плана неполный (меньше 120 полей), поэтому тест план нельзя сохранить.\n"
        "Измените значение этапа 1 или удалите его.",
        "La fase 1 di questa prova è incompleta (meno di 120 campi), quindi la prova non può essere salvata.\n"
        "Modifica un valore della fase 1 o eliminala."};
    PlanText replaceTitle{"Plan exists", "Тест план существует", "La prova esiste"};
    PlanText replaceText{"A plan named \"%1\" already exists.\nReplace it?",
                         "Тест план \"%1\" уже существует.\nЗаменить его?",
                         "La prova \"%1\" esiste già.\nSostituirla?"};
    PlanText failedTitle{"Plan not saved", "Тест план не сохранён", "Prova non salvata"};
    // %1 is the shortened name, %2 the target path, %3 one of the four reason texts below as
    // reasonText chooses it.
    PlanText failedText{"The plan \"%1\" could not be written to\n%2\n%3\nA file of that name was left as it was.",
                        "Не удалось записать тест план \"%1\" в\n%2\n%3\nФайл с этим именем не изменён.",
                        "Impossibile scrivere la prova \"%1\" in\n%2\n%3\nUn file con questo nome non è stato modificato."};
    PlanText folderNotMadeText{
        "The plan folder is missing and cannot be made (a file may stand in its place).",
        "Папки тест планов нет, и её нельзя создать (на её месте может быть файл).",
        "La cartella delle prove manca e non può essere creata (al suo posto potrebbe esserci un file)."};
    PlanText nameTakenByFolderText{"A folder of that name stands where the file belongs.",
                                   "На месте файла находится папка с таким же именем.",
                                   "Al posto del file c'è una cartella con lo stesso nome."};
    PlanText folderNotWritableText{"No file can be written in the plan folder (it may be read-only).",
                                   "В папку тест планов нельзя записать файл (возможно, она только для чтения).",
                                   "Nella cartella delle prove non si può scrivere (potrebbe essere di sola lettura)."};
    PlanText writeFailedText{"Writing the file failed (the disk may be full).",
                             "Ошибка записи файла (возможно, диск заполнен).",
                             "Scrittura del file non riuscita (il disco potrebbe essere pieno)."};
    // Appended with its leading line feed to the writeFailed and notKeptAside texts when the
    // editor is shown again with the plan.
    PlanText editorReturnsText{"\nThe plan is shown again in the editor: give it another name, or try again once the cause is removed.",
                               "\nТест план снова открыт в редакторе: дайте ему другое название или повторите, когда причина будет устранена.",
                               "\nLa prova è di nuovo aperta nell'editor: dalle un altro nome o riprova dopo aver rimosso la causa."};
    PlanText savedTitle{"Plan saved", "Тест план сохранён", "Prova salvata"};
    // %1 is the plan file's path and %2 the path of the kept copy, both shown with native
    // separators.
    PlanText keptAsideText{
        "The plan file\n%1\ncould not be read whole (bytes that are not UTF-8 text, a zero byte, or text after "
        "the last comma of a line), so the plan now saved in it lacks what could not be read.\n"
        "The file's old bytes are kept as\n%2",
        "Файл тест плана\n%1\nне удалось прочитать целиком (байты, не являющиеся текстом UTF-8, нулевой байт "
        "или текст после последней запятой строки), поэтому в сохранённом в нём тест плане нет того, "
        "что не удалось прочитать.\nПрежнее содержимое файла сохранено как\n%2",
        "Il file della prova\n%1\nnon è stato letto per intero (byte che non sono testo UTF-8, un byte nullo o "
        "testo dopo l'ultima virgola di una riga), quindi la prova ora salvata non contiene ciò che non è "
        "stato letto.\nI byte precedenti del file sono conservati come\n%2"};
    // %3 is either keptFolderNotMadeText or the reason text carried in PlanFile::KeptAside.
    PlanText notKeptAsideText{
        "The plan file\n%1\ncould not be read whole, and its old bytes could not be kept as\n%2\n%3\n"
        "The plan was not saved; the file was left as it was.",
        "Файл тест плана\n%1\nне удалось прочитать целиком, и его прежнее содержимое не удалось сохранить как\n%2\n%3\n"
        "Тест план не сохранён; файл не изменён.",
        "Il file della prova\n%1\nnon è stato letto per intero e i suoi byte precedenti non hanno potuto essere "
        "conservati come\n%2\n%3\nLa prova non è stata salvata; il file non è stato modificato."};
    PlanText keptFolderNotMadeText{"The folder for it is missing and cannot be made (a file may stand in its place).",
                                   "Папки для него нет, и её нельзя создать (на её месте может быть файл).",
                                   "La cartella per esso manca e non può essere creata (al suo posto potrebbe esserci un file)."};
    PlanText noPlanTitle{"No test plan", "Нет тест плана", "Nessuna prova"};
    PlanText nothingSelectedText{"No test plan is selected.", "Тест план не выбран.",
                                 "Nessuna prova selezionata."};
    PlanText unreadableText{"The test plan file cannot be read:\n%1",
                            "Не удалось прочитать файл тест плана:\n%1",
                            "Impossibile leggere il file della prova:\n%1"};
    PlanText incompleteText{"The test plan has no complete first step (120 fields); it was not taken.",
                            "Первый этап тест плана неполный (нужно 120 полей); тест план не выбран.",
                            "La prima fase della prova è incompleta (servono 120 campi); la prova non è stata scelta."};
};

// One instance at namespace scope; reasonText returns references into it, which stay valid for the
// whole run.
const PlanMessageTexts kTexts;

// A name as a box shows it: a very long one is cut, so the box keeps to
// the screen.
QString shownName(const QString& name)
{
    // A 75-character name shows its first 60 characters and then a single ellipsis character, 61
    // in all; names of 60 or fewer pass unchanged.
    constexpr int kShownCharacters = 60;
    if (name.size() <= kShownCharacters)
        return name;
    return name.left(kShownCharacters) + QChar(0x2026);
}

const PlanText& reasonText(PlanFile::WriteResult why)
{
    // Three results have their own reason texts; every other value, Written included, falls to the
    // general write-failure text.
    switch (why) {
    case PlanFile::WriteResult::FolderNotMade:
        return kTexts.folderNotMadeText;
    case PlanFile::WriteResult::NameTakenByFolder:
        return kTexts.nameTakenByFolderText;
    case PlanFile::WriteResult::FolderNotWritable:
        return kTexts.folderNotWritableText;
    default:
        return kTexts.writeFailedText;
    }
}

} // namespace

namespace PlanMessages {

void unusableName(QWidget* parent, int language, const QString& name, int maxFileNameBytes)
{
    // Only the name is shortened; the byte limit is printed as a plain number.
    msg::warning(parent, kTexts.nameTitle.pick(language),
                 kTexts.nameText.pick(language).arg(shownName(name), QString::number(maxFileNameBytes)));
}

void unusableStepName(QWidget* parent, int language, const QString& name)
{
    // The step name is shown whole, unlike plan names, which are cut by shownName.
    msg::warning(parent, kTexts.stepNameTitle.pick(language), kTexts.stepNameText.pick(language).arg(name));
}

void damagedSteps(QWidget* parent, int language, const QList<int>& stepNumbers)
{
    // Numbers are joined with a comma and a space in the order given: {2, 5} becomes "2, 5".
    QStringList numbers;
    for (int number : stepNumbers)
        numbers << QString::number(number);
    QString text = kTexts.damagedText.pick(language).arg(numbers.join(QStringLiteral(", ")));
    // The sentence about saving is added only when step 1 is among the listed steps.
    if (stepNumbers.contains(1))
        text += kTexts.firstStepDamagedText.pick(language);
    msg::warning(parent, kTexts.damagedTitle.pick(language), text);
}

void incompleteFirstStep(QWidget* parent, int language)
{
    // Uses the "Plan not saved" title because the save is refused.
    msg::warning(parent, kTexts.failedTitle.pick(language), kTexts.incompleteFirstStepText.pick(language));
}

bool confirmReplace(QWidget* parent, int language, const QString& name)
{
    // No is the default button; only an explicit Yes returns true, and any other answer leaves the
    // existing file alone.
    return msg::question(parent, kTexts.replaceTitle.pick(language), kTexts.replaceText.pick(language).arg(name),
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void writeFailed(QWidget* parent, int language, const QString& name, const QString& path,
                 PlanFile::WriteResult why, bool editorReturns)
{
    // The name is shortened, but the path is shown as given, without converting separators.
    QString text = kTexts.failedText.pick(language).arg(shownName(name), path, reasonText(why).pick(language));
    if (editorReturns)
        text += kTexts.editorReturnsText.pick(language);
    // Shown as a critical box, unlike the warnings used for refusals before writing.
    msg::critical(parent, kTexts.failedTitle.pick(language), text);
}

void keptAside(QWidget* parent, int language, const QString& path, const QString& keptPath)
{
    // The title says the plan was saved, because this is shown after a successful write; both
    // paths use native separators.
    msg::warning(parent, kTexts.savedTitle.pick(language),
                 kTexts.keptAsideText.pick(language).arg(QDir::toNativeSeparators(path),
                                                         QDir::toNativeSeparators(keptPath)));
}

void notKeptAside(QWidget* parent, int language, const QString& path, const PlanFile::KeptAside& aside,
                  bool editorReturns)
{
    // When the folder for the kept copy could not be made, the fixed text replaces the reason
    // carried in aside.
    const QString reason = aside.folderNotMade ? kTexts.keptFolderNotMadeText.pick(language) : aside.reason;
    QString text = kTexts.notKeptAsideText.pick(language).arg(QDir::toNativeSeparators(path),
                                                              QDir::toNativeSeparators(aside.path), reason);
    if (editorReturns)
        text += kTexts.editorReturnsText.pick(language);
    msg::critical(parent, kTexts.failedTitle.pick(language), text);
}

void nothingSelected(QWidget* parent, int language)
{
    // An information box, not a warning, since the operator only has to choose a plan.
    msg::information(parent, kTexts.noPlanTitle.pick(language), kTexts.nothingSelectedText.pick(language));
}

void unreadable(QWidget* parent, int language, const QString& path)
{
    // The path is shown as given, without native separators.
    msg::warning(parent, kTexts.noPlanTitle.pick(language), kTexts.unreadableText.pick(language).arg(path));
}

void incomplete(QWidget* parent, int language)
{
    // Shown when a file was read but its first step has fewer than the editor's field count.
    msg::warning(parent, kTexts.noPlanTitle.pick(language), kTexts.incompleteText.pick(language));
}

} // namespace PlanMessages
