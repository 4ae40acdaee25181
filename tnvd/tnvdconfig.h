#pragma once
// The test bench's configuration reader: the application's widget style from
// the top-level STYLE of "./config.ini", and the bench's interface, periods
// and sensor settings from its group TNVD, into the shared settings record.

#include <QString>

struct DeviceConfig;

// Reads `path` (a relative path is taken in the application folder) into
// `config`. A missing file is told in a box and every key then reads as
// missing, as do all of them in a file QSettings cannot read (the log says
// so); a period outside 1..64000 and a sensor type above 1 take their
// defaults, judged on the number as stored, before it is cut to its field.
void readConfig(const QString& path, DeviceConfig& config);
