#pragma once
// Saves into "./config.ini" and what the operator is told of them. Every
// panel and dialog saves its group through here, at exit as well, so a
// file that could not be written, or had to be kept aside, never passes
// without a word.

#include "base/inifile.h"

// saveIniGroup, then one box when the file had to be kept aside on the way
// (once: the fresh file in its place reads back; the box says whether the
// save was made there) or was not written (it stays as it was). Returns
// saveIniGroup's status.
QSettings::Status saveConfigGroup(const QString& path, const QString& group, const IniValues& values);

// The configuration write error box: "Ошибка записи файла конфигурации: "
// and the path, with the reason under it.
void tellConfigNotWritten(const QString& path, const QString& reason);

// At start, before anything reads the file at `path`: one that the saves
// would turn into one no later start reads (iniFileRewritable) is replaced
// by an empty one, its text kept aside (replaceWithFreshFile), and one box
// in `language` says what came of it: kept and replaced, not kept (and why),
// or not replaced because no fresh file could be written there (and why),
// the file then left as it was.
void replaceUnrewritableConfig(const QString& path, int language);
