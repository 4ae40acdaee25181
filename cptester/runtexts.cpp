/*
 * Holds the run's and the report's texts as three-language PlanText constants, and builds the few
 * texts that need figures. unloadableStep and beyondStandStep fill a numbered sentence for a step
 * that cannot run, with setPointWords supplying the refused set point's name and unit in the
 * chosen language. stateLabel turns a step's state number into the run label, filling states 3 and
 * 7 from the current TestStep. countdownLabel gives the seconds shown beside that label.
 */
#include "cptester/runtexts.h"

#include "cptester/teststep.h"

namespace RunTexts {
// Each PlanText lists its texts as English, Russian, Italian; stateLabel's check for language 2
// relies on that order to choose Italian.
const PlanText startTitle{"Test start", "Тест планы", "Sart test"};
const PlanText startText{"Test begin", "Начало теста", "Inizio del test"};
const PlanText started{"test plan started", "test plan started", "Test iniziato"};
const PlanText planInfo{"Test plan info", "Test plan info", "Test plan info"};
const PlanText stepEndText{"Test Plan end", "Тест план завершен", "Test finito"};
const PlanText stepEndInformative{"End of current step, going to the next",
                                  "Теущий этап пройден, переходим к следующему",
                                  "Fine del test corrente, andare al prossimo test"};
const PlanText allStepsTitle{"All steps completed", "Тест планы пройдены", "Tutte le prove sono completate"};
const PlanText allStepsText{"All steps completed", "Все тест планы пройдены", "Tutte le prove sono completate"};
const PlanText errorTitle{"Error", "Error", "Error"};
const PlanText errorPrefix{"Can't set ", "Не могу выставить ", "Impossibile impostare "};
const PlanText linkLostPrefix{"Link lost: ", "Потеряна связь: ", "Connessione persa: "};
const PlanText waitTitle{"Result didn't printed", "Результат не напечатан", "Il risultato non è stato stampato"};
const PlanText waitText{"Please wait for testplan end or terminate current test",
                        "Дождитесь окончания теста или остановите тест",
                        "Si prega di attendere la fine del test o terminare il test corrente"};
const PlanText runStoppedTitle{"Test plan", "Тест план", "Piano di test"};
// Shown under runStoppedTitle, as is planOpenedDuringRun; noStepsToRun covers a start with no
// steps loaded.
const PlanText planClosedDuringRun{"The test was stopped: its test plan was closed.",
                                   "Тест остановлен: его тест план закрыт.",
                                   "Il test è stato fermato: il suo piano di test è stato chiuso."};
const PlanText planOpenedDuringRun{"The test was stopped: another test plan is being opened.",
                                   "Тест остановлен: открывается другой тест план.",
                                   "Il test è stato fermato: si apre un altro piano di test."};
const PlanText noStepsToRun{"There is no test plan step to run: open a test plan first.",
                            "Нет этапов тест плана: сначала откройте тест план.",
                            "Nessun passo del piano di test da eseguire: aprire prima un piano di test."};

const PlanText printQuestion{"Print result?", "Печатать результат?", "Stampa resultato?"};
const PlanText cancelTitle{"Printing cancel", "Результат не напечатан", "Cancella stampa"};
const PlanText cancelText{"Not printed", "Результат не напечатан", "Cancella stampa"};
const PlanText createdTitle{"Results were printed", "Результат тест плана напечатан",
                            "I resultati sono stati stampati"};
const PlanText createdText{"File created:", "Файл создан:", "File creato:"};
const PlanText notOpenedTitle{"Report not opened", "Отчёт не открыт", "Rapporto non aperto"};
// Ends in a newline so that the report's path, appended after it, starts on its own line.
const PlanText notOpenedText{"No program could be started to open the report. The report is here:\n",
                             "Не удалось запустить программу, чтобы открыть отчёт. Отчёт находится здесь:\n",
                             "Non è stato possibile avviare un programma per aprire il rapporto. "
                             "Il rapporto si trova qui:\n"};
const PlanText pumpInfo{"Pump info", "Информация о насосе", "Informazioni sulla pompa"};
const PlanText clientProfile{"Client profile", "Информация о клиенте", "Profilo cliente"};
const PlanText result{"Result", "Результат", "Risultato"};
const PlanText notMeasured{"Not measured", "Не измерено", "Non misurato"};
// HTML rather than plain text: the bold tags and the non-breaking space entity only render as
// intended where the text is shown as rich text.
const PlanText temperatureHeading{"<b>Current temperature</b> &nbsp;", "<b>Текущая Температура</b> &nbsp;",
                                  "<b>Temperatura\n attuale</b> &nbsp;"};

namespace {
// The labels of the states that need no numbers; the Russian panel shows
// the English ones.
const PlanText kRpmAndRelay{"set RPM and 12-24 relay\nstart Inv\n wait 5 sec",
                            "set RPM and 12-24 relay\nstart Inv\n wait 5 sec",
                            "Impostare GIRI e 12-24 relè attendere Invio 5 sec"};
const PlanText kRpmSet{"RPM set\n wait 3 sec", "RPM set\n wait 3 sec", "GIRI set\n Attendere 3 sec"};
const PlanText kLpWait{"wait for set LP1 LP2\n freq and current\n wait 3 sec",
                       "wait for set LP1 LP2\n freq and current\n wait 3 sec",
                       "attendi x impostare LP1 LP2 freq e corrente attendi 3 sec"};
const PlanText kSettingHp{"Setting HP\n wait 15 sec", "Setting HP\n wait 15 sec", "Impostazione HP attendere 15 sec"};
const PlanText kCheckHp{"Check for set HP\n wait 1 sec", "Check for set HP\n wait 1 sec",
                        "Controllo per impostare HP attendere 1 sec"};
const PlanText kPlanEnd{"Test Plan end", "Test Plan end", "Test finito"};
} // namespace

// Picks one of two sentences. When summaryTooShort is set, the summary sentence wins even if the
// field count is also short, and it uses only %1 and %2. Otherwise, step 3 named "Idle" with 12
// fields gives "Step 3 (Idle) cannot run: it has 12 fields, a step needs " followed by
// PlanField::editorFieldCount.
QString unloadableStep(int language, int stepNumber, const QString& name, int fields, bool summaryTooShort)
{
    // Function-local statics: each sentence is built once, on the first call, and reused
    // afterwards.
    static const PlanText shortStep{"Step %1 (%2) cannot run: it has %3 fields, a step needs %4.",
                                    "Этап %1 (%2) не может быть выполнен: в нём %3 полей, нужно %4.",
                                    "Il passo %1 (%2) non può essere eseguito: ha %3 campi, ne servono %4."};
    static const PlanText shortSummary{
        "Step %1 (%2) cannot run: the test plan's summary has no test type.",
        "Этап %1 (%2) не может быть выполнен: в сведениях тест плана нет типа теста.",
        "Il passo %1 (%2) non può essere eseguito: il riepilogo del piano di test non ha il tipo di test."};
    // One pass over the text: a step name holding "%3" stays as it is.
    const QString number = QString::number(stepNumber);
    if (summaryTooShort)
        return shortSummary.pick(language).arg(number, name);
    // fields is the count the caller measured on the step; the needed count comes from PlanField,
    // so the two cannot drift apart in the text.
    return shortStep.pick(language).arg(number, name, QString::number(fields),
                                        QString::number(PlanField::editorFieldCount));
}

namespace {
// A set point's name, as the refusal's sentence takes it, and its unit.
struct SetPointWords {
    // Phrased to sit in the sentence's %3 slot, which is why the Italian names carry their article
    // ("la", "il").
    PlanText name;
    // Empty in all three languages for the fallback case, so the sentence then shows bare figures.
    PlanText unit;
};

// Maps each listed SetPoint to its words. A value outside the listed enumerators leaves the switch
// and gets the generic name with no unit.
SetPointWords setPointWords(SetPoint setPoint)
{
    // Units are shared: amperes serve both LP currents, kilopascals both module pressures, and
    // percent is the same text in every language.
    static const PlanText rpm{"rev/min", "об/мин", "giri/min"};
    static const PlanText hertz{"Hz", "Гц", "Hz"};
    static const PlanText amperes{"A", "А", "A"};
    static const PlanText percent{"%", "%", "%"};
    static const PlanText megapascals{"MPa", "МПа", "MPa"};
    static const PlanText kilopascals{"kPa", "кПа", "kPa"};
    switch (setPoint) {
    case SetPoint::Speed:
        return {{"speed", "скорость", "la velocità"}, rpm};
    case SetPoint::Lp1Frequency:
        return {{"LP1 PWM frequency", "частота ШИМ LP1", "la frequenza PWM di LP1"}, hertz};
    case SetPoint::Lp1Current:
        return {{"LP1 current", "ток LP1", "la corrente di LP1"}, amperes};
    case SetPoint::Lp1Duty:
        return {{"LP1 duty", "скважность LP1", "il duty di LP1"}, percent};
    case SetPoint::Lp2Current:
        return {{"LP2 current", "ток LP2", "la corrente di LP2"}, amperes};
    case SetPoint::Lp2Duty:
        return {{"LP2 duty", "скважность LP2", "il duty di LP2"}, percent};
    case SetPoint::HighPressure:
        // HP is worded in MPa and the module pressures in kPa, matching the units the refused
        // figures are checked in.
        return {{"HP pressure", "давление HP", "la pressione HP"}, megapascals};
    case SetPoint::SwapPressure:
        return {{"swap pressure", "давление swap", "la pressione swap"}, kilopascals};
    case SetPoint::ReversePressure:
        return {{"reverse pressure", "обратное давление", "la pressione inversa"}, kilopascals};
    }
    // Reached only when setPoint matches none of the cases above.
    return {{"set point", "уставка", "il valore"}, {"", "", ""}};
}
} // namespace

// planned, lowest and highest arrive as strings, so the figures appear as the refusal built them.
// %5, the unit, is used twice: after the planned figure and after the range. Example: a Speed
// refusal with planned "5000" reads "its speed of 5000 rev/min lies outside what the stand takes
// (0 to … rev/min)".
QString beyondStandStep(int language, int stepNumber, const QString& name, const SetPointBeyondStand& setPoint)
{
    static const PlanText text{
        "Step %1 (%2) cannot run as planned: its %3 of %4 %5 lies outside what the stand takes (%6 to %7 %5).",
        "Этап %1 (%2) не может быть выполнен по плану: %3 %4 %5 вне пределов, которые принимает стенд "
        "(от %6 до %7 %5).",
        "Il passo %1 (%2) non può essere eseguito come previsto: %3 di %4 %5 è fuori dai limiti del banco "
        "(da %6 a %7 %5)."};
    // Looked up once; both the name and the unit are then picked in the same language as the
    // sentence.
    const SetPointWords words = setPointWords(setPoint.setPoint);
    // One pass over the text: a step name holding "%3" stays as it is.
    return text.pick(language).arg(QString::number(stepNumber), name, words.name.pick(language), setPoint.planned,
                                   words.unit.pick(language), setPoint.lowest, setPoint.highest);
}

// States 1 to 8 follow TestRun's State order, from StartBench to StepEnd. State 0 (Prepare) and
// any number outside 1 to 8 fall to default and return nothing, which leaves the label unchanged.
std::optional<QString> stateLabel(int state, int language, const TestStep& step)
{
    switch (state) {
    case 1:
        return kRpmAndRelay.pick(language);
    case 2:
        return kRpmSet.pick(language);
    case 3:
        // English in every language. The chained arg calls fill %1 with lp1Pwm, then %2 with
        // lp1Duty, so a frequency of 1000 and a duty of 40 show "1000  40".
        return QStringLiteral("set LP1 LP2 freq\n%1  %2\n wait 10 sec").arg(step.lp1Pwm).arg(step.lp1Duty);
    case 4:
        return kLpWait.pick(language);
    case 5:
        return kSettingHp.pick(language);
    case 6:
        return kCheckHp.pick(language);
    case 7:
        // Only code 2 gets the Italian wording; every other code gets the English one. A step time
        // of 60 shows "wait 60 sec".
        if (language == 2)
            return QStringLiteral("Inizio test, RPM e HP OK attendere%1 sec").arg(step.stepTime);
        return QStringLiteral("Test plan begin,\n RPM and HP OK\n wait %1 sec").arg(step.stepTime);
    case 8:
        return kPlanEnd.pick(language);
    default:
        return std::nullopt;
    }
}

QString countdownLabel(int seconds)
{
    // No padding or clamping: 5 gives "Time 5", and a negative count is shown as it is.
    return QStringLiteral("Time ") + QString::number(seconds);
}
} // namespace RunTexts
