#pragma once
// One line of the debug log, written as it stands: no quotes around texts
// and no blanks added between parts, so the lines read exactly as designed.

#include <QDebug>
#include <QString>

inline void logLine(const QString& line)
{
    qDebug().noquote() << line;
}
