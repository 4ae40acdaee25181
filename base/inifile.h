#pragma once
// The one check every reader and writer of an INI file makes before it
// touches a value, and the one way Korvane writes its settings into
// "./config.ini".
//
// QSettings turns a stored value that begins with "@Variant(" or
// "@DateTime(" into an object read from a Qt data stream when the value's
// group is first read (every group, when the file is written). A damaged or
// made-up one can ask for more memory than there is (Qt then throws
// std::bad_alloc out of the read) or crash Qt's readers of its picture types
// outright; neither can be caught safely. Korvane stores only numbers, truth
// values and texts, none of which QSettings writes that way, so a file that
// could hold such a value is none of ours.
//
// QSettings also writes back what it read in a form of its own: a control
// character in a value comes back as a "\x.." escape, a line with an empty
// key as "@Invalid()". Such a file would pass the check once and, rewritten
// by the first save, fail it at every later start. So a save writes only a
// result that passes the check, and a file whose rewrite would not is kept
// aside under another name instead of being written over or refused. So is
// a file that is not UTF-8 text throughout: QSettings reads every other
// byte as U+FFFD and writes that back, so the owner's bytes (a name an
// older editor saved in Windows-1251) would be gone after the first save.

#include <QSettings>
#include <QString>
#include <QVariant>
#include <QVector>

// Whether `ini`'s file can be read safely: false when it holds an '@' (with
// which every stored object begins) or an escape that could make one
// ("\x.." or an octal "\0".."\7"), and then the log has a line naming the
// file. On false the caller reads no value of the file. A file that is not
// there is readable: it holds nothing.
bool iniFileReadable(const QSettings& ini);

// Whether the INI file at `path` is one Korvane reads and, rewritten by a
// save, reads again as it was written: it is UTF-8 text, it passes the check
// above and so does the text QSettings would write back for it. A file that
// is not there is.
bool iniFileRewritable(const QString& path);

// What became of an INI file Korvane would not rewrite.
struct IniKeptAside {
    bool needed = false;   // the file was there and not rewritable
    bool kept = false;     // its text now lies at `asidePath`, whole
    QString asidePath;
    // When the file's path is a symbolic link: the file it leads to, whose
    // text was copied to `asidePath`. The link stays, so the fresh text
    // written at the path goes there.
    QString linkedFile;
    QString reason;        // why the text could not be kept, when it was not
};

// The name a file at `path` is kept aside under: "<path>.unreadable", or
// "<path>.unreadable.2", ".3", ... when that is taken, so an earlier one is
// never written over.
QString keptAsidePath(const QString& path);

// When the file at `path` is there and not rewritable, renames it to
// keptAsidePath(path) and logs both names; nothing is written in its place.
// A `path` that is a symbolic link is left as it is: the text of the file
// it leads to is copied there whole instead, and that file is left to be
// written over.
IniKeptAside keepAsideIfNotRewritable(const QString& path);

// One key of a group with the value to store under it.
struct IniValue {
    QString key;
    QVariant value;
};
using IniValues = QVector<IniValue>;

// What a save came to, besides its status.
struct IniSaveReport {
    QString reason;           // why the file was not written; empty when it was
    IniKeptAside keptAside;   // the file the save found there, when it had to go aside
};

// The one writer of Korvane's settings files: puts `values` into `group`
// of the INI file at `path` (UTF-8), keeping every other key of the file.
// The new text is made apart from the file and must read back as meant;
// only then does it replace the file, whole (never a file half written, nor
// one a full disk cut short). A file a start would keep aside
// (keepAsideIfNotRewritable), or whose new text would not read back while a
// fresh file's would, is kept aside and the values go into a fresh file.
// Returns NoError when written; AccessError when the file, or one that had
// to be kept aside, could not be written or kept; FormatError when the
// values themselves would not read back. On any failure the file is left as
// it was; the log names it and the reason, which `report` also gets.
QSettings::Status saveIniGroup(const QString& path, const QString& group, const IniValues& values,
                               IniSaveReport* report = nullptr);

// Puts an empty file in place of the one at `path`, which is kept aside
// (keepAsideIfNotRewritable's way) only once the empty file is ready to take
// its place: a file that cannot be written there (a read-only mount, a
// full disk) leaves the one there as it was, with nothing kept aside, and
// the reason in `report`. Returns NoError when the empty file is in place,
// else AccessError; `report->keptAside` says what became of the old text
// (kept, and not put back, only when the empty file then failed to take
// its place and the old file could not be returned to it).
QSettings::Status replaceWithFreshFile(const QString& path, IniSaveReport* report = nullptr);
