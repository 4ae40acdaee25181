#include "cptester/runtexts.h"

namespace RunTexts {
const PlanText errorPrefix{"Can't set ", "Не могу выставить ", "Impossibile impostare "};
const PlanText printQuestion{"Print result?", "Печатать результат?", "Stampa resultato?"};
const PlanText cancelTitle{"Printing cancel", "Результат не напечатан", "Cancella stampa"};
const PlanText cancelText{"Not printed", "Результат не напечатан", "Cancella stampa"};
const PlanText createdTitle{"Results were printed", "Результат тест плана напечатан",
                            "I resultati sono stati stampati"};
const PlanText createdText{"File created:", "Файл создан:", "File creato:"};
const PlanText pumpInfo{"Pump info", "Информация о насосе", "Informazioni sulla pompa"};
const PlanText clientProfile{"Client profile", "Информация о клиенте", "Profilo cliente"};
const PlanText result{"Result", "Результат", "Risultato"};
const PlanText temperatureHeading{"<b>Current temperature</b> &nbsp;", "<b>Текущая Температура</b> &nbsp;",
                                  "<b>Temperatura\n attuale</b> &nbsp;"};
} // namespace RunTexts
