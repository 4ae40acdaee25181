#pragma once
// Saves into "./config.ini" and what the operator is told of them. Every
// panel and dialog saves its group through here, at exit as well, so a
// file that could not be written, or had to be kept aside, never passes
// without a word.

#include "base/inifile.h"

// saveIniGroup, then a box when the file had to be kept aside on the way
// (once: the fresh file in its place reads back) or was not written (it
// stays as it was). Returns saveIniGroup's status.
QSettings::Status saveConfigGroup(const QString& path, const QString& group, const IniValues& values);

// The configuration write error box: "Ошибка записи файла конфигурации: "
// and the path, with the reason under it.
void tellConfigNotWritten(const QString& path, const QString& reason);

// That the file at `path` was kept aside as `aside` says, or could not be
// and why, and what takes its place; in `language`.
void tellConfigKeptAside(const QString& path, const IniKeptAside& aside, int language);
