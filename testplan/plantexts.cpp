#include "testplan/plantexts.h"

#include "base/messagebox.h"

#include <QStringList>

namespace {

struct PlanMessageTexts {
    PlanText nameTitle{"Plan name", "Название тест плана", "Nome della prova"};
    PlanText nameText{
        "The plan name \"%1\" cannot be used as a file name.\n"
        "It must not be empty and must not contain / \\ : .. , or a line break.\n"
        "The plan was not saved.",
        "Название тест плана \"%1\" нельзя использовать как имя файла.\n"
        "Оно не должно быть пустым и не должно содержать / \\ : .. , или перевод строки.\n"
        "Тест план не сохранён.",
        "Il nome della prova \"%1\" non può essere usato come nome di file.\n"
        "Non deve essere vuoto e non deve contenere / \\ : .. , o un a capo.\n"
        "La prova non è stata salvata."};
    PlanText stepNameTitle{"Step name", "Название этапа", "Nome della fase"};
    PlanText stepNameText{
        "The step name \"%1\" cannot be used.\n"
        "It must not contain a comma or a line break.\n"
        "The step was not changed.",
        "Название этапа \"%1\" нельзя использовать.\n"
        "Оно не должно содержать запятую или перевод строки.\n"
        "Этап не изменён.",
        "Il nome della fase \"%1\" non può essere usato.\n"
        "Non deve contenere una virgola o un a capo.\n"
        "La fase non è stata modificata."};
    PlanText damagedTitle{"Damaged steps", "Повреждённые этапы", "Fasi danneggiate"};
    PlanText damagedText{
        "Steps %1 of this plan are incomplete (fewer than 120 fields).\n"
        "They are kept as they are unless you change them; the CP tester does not run them.",
        "Этапы %1 этого тест плана неполные (меньше 120 полей).\n"
        "Они сохраняются без изменений, пока вы их не измените; CP tester их не выполняет.",
        "Le fasi %1 di questa prova sono incomplete (meno di 120 campi).\n"
        "Restano come sono finché non le modifichi; il CP tester non le esegue."};
    PlanText replaceTitle{"Plan exists", "Тест план существует", "La prova esiste"};
    PlanText replaceText{"A plan named \"%1\" already exists.\nReplace it?",
                         "Тест план \"%1\" уже существует.\nЗаменить его?",
                         "La prova \"%1\" esiste già.\nSostituirla?"};
    PlanText failedTitle{"Plan not saved", "Тест план не сохранён", "Prova non salvata"};
    PlanText failedText{"The plan \"%1\" could not be written to\n%2\nA file of that name was left as it was.",
                        "Не удалось записать тест план \"%1\" в\n%2\nФайл с этим именем не изменён.",
                        "Impossibile scrivere la prova \"%1\" in\n%2\nUn file con questo nome non è stato modificato."};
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

const PlanMessageTexts kTexts;

} // namespace

namespace PlanMessages {

void unusableName(QWidget* parent, int language, const QString& name)
{
    msg::warning(parent, kTexts.nameTitle.pick(language), kTexts.nameText.pick(language).arg(name));
}

void unusableStepName(QWidget* parent, int language, const QString& name)
{
    msg::warning(parent, kTexts.stepNameTitle.pick(language), kTexts.stepNameText.pick(language).arg(name));
}

void damagedSteps(QWidget* parent, int language, const QList<int>& stepNumbers)
{
    QStringList numbers;
    for (int number : stepNumbers)
        numbers << QString::number(number);
    msg::warning(parent, kTexts.damagedTitle.pick(language),
                 kTexts.damagedText.pick(language).arg(numbers.join(QStringLiteral(", "))));
}

bool confirmReplace(QWidget* parent, int language, const QString& name)
{
    return msg::question(parent, kTexts.replaceTitle.pick(language), kTexts.replaceText.pick(language).arg(name),
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void writeFailed(QWidget* parent, int language, const QString& name, const QString& path)
{
    msg::critical(parent, kTexts.failedTitle.pick(language), kTexts.failedText.pick(language).arg(name, path));
}

void nothingSelected(QWidget* parent, int language)
{
    msg::information(parent, kTexts.noPlanTitle.pick(language), kTexts.nothingSelectedText.pick(language));
}

void unreadable(QWidget* parent, int language, const QString& path)
{
    msg::warning(parent, kTexts.noPlanTitle.pick(language), kTexts.unreadableText.pick(language).arg(path));
}

void incomplete(QWidget* parent, int language)
{
    msg::warning(parent, kTexts.noPlanTitle.pick(language), kTexts.incompleteText.pick(language));
}

} // namespace PlanMessages
