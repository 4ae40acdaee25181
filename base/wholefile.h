#pragma once
// Every file Korvane writes is written whole or not at all.
//
// QFileDevice keeps small writes in a buffer of its own and hands them to
// the system only when it is flushed, so a write() that returns the full
// count proves nothing. QSaveFile::commit() flushes that buffer, but in Qt 5
// it does not look at how the flush went: on a full disk it puts a short or
// empty file in place of the old one and reports success. So every writer
// pushes its bytes out here, and checks them, before it commits.

#include <QByteArray>
#include <QString>

class QFileDevice;

// Writes all of `bytes` to the open `file` and flushes them to the system.
// False when any byte did not get there; the file's errorString() then says
// why.
bool writeAndFlush(QFileDevice& file, const QByteArray& bytes);

// Puts a file holding `bytes` at `path`, in place of the one there; on any
// failure the file at `path` stays as it was and `reason`, when given, says
// why.
bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* reason = nullptr);
