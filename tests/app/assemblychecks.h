#pragma once
// What the main window tests share: a stand folder with the files a start
// reads, and the count of every receiver of a panel's signal.

#include "support/testsupport.h"

#include "app/mainwindow.h"
#include "app/panelwiring.h"

#include <QByteArray>
#include <QMetaObject>
#include <QObject>

namespace assembly {

// A folder with an empty style sheet and injector database, and a config.ini
// whose group SETTING_FOR_ALL holds the given text (nothing: no group).
struct StandFolder : korvanetest::TempAppDir {
    explicit StandFolder(const QByteArray& settingsGroup = QByteArray(), const QByteArray& styleSheet = QByteArray())
    {
        write("style.css", styleSheet);
        if (!settingsGroup.isEmpty())
            write("config.ini", "[SETTING_FOR_ALL]\n" + settingsGroup);
        addStandFiles();
    }
};

inline QByteArray selection(bool tnvd, bool cpfm, bool cptester, int language = 1)
{
    auto flag = [](bool on) { return on ? QByteArray("true") : QByteArray("false"); };
    return "TNVD_WINDOW_ON=" + flag(tnvd) + "\nCPTESTER_WINDOW_ON=" + flag(cptester) + "\nCPFM_WINDOW_ON=" +
           flag(cpfm) + "\nLANGUAGE_SET=" + QByteArray::number(language) + "\n";
}

// Every receiver a signal of `sender` has, by its signature ("con_state(int)").
struct Receivers : QObject {
    static int of(const QObject* sender, const char* signature)
    {
        const QByteArray signal = QByteArray::number(QSIGNAL_CODE) + QMetaObject::normalizedSignature(signature);
        return (sender->*(&Receivers::receivers))(signal.constData());
    }
};

// How many links of the table leave `sender` on `signal`.
inline int tableLinks(wiring::Panel sender, const char* signal)
{
    int count = 0;
    for (int i = 0; i < wiring::linkCount; ++i)
        if (wiring::links[i].sender == sender && qstrcmp(wiring::links[i].signal, signal) == 0)
            ++count;
    return count;
}

} // namespace assembly
