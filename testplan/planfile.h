#pragma once
// Custom plan files: one file per plan, named after the plan, one line per
// step, every field followed by ",", UTF-8, no quoting. Reading and writing
// live here without widgets; the chooser decides when and asks the operator.

#include "testplan/planrecords.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The seven plan folders under the application folder. Each text begins and
// ends with "/" and is appended to the application folder as it stands.
namespace PlanFolder {
extern const char* const boschUser;     // "/custom_tp/bosch/"
extern const char* const siemensUser;   // "/custom_tp/siemens_usr/"
extern const char* const siemensEmbedded;
extern const char* const delphiUser;
extern const char* const delphiEmbedded;
extern const char* const densoUser;
extern const char* const densoEmbedded;

// The folder's path: the application folder followed by the folder text.
QString path(const char* folderText);
// The plan files of a folder in list order: files only, hidden files
// included, symbolic links left out, smallest first, files of equal size in
// reverse order of their names. A missing folder gives no files.
QStringList planFiles(const QString& folderPath);
// The longest file name, in bytes, that the file system holding the folder
// takes (asked of the folder, or of the nearest folder above it that exists
// when it is still to be made); 255 where the system cannot tell.
int maxFileNameBytes(const QString& folderPath);
} // namespace PlanFolder

class PlanFile {
public:
    // The steps of a plan file's bytes. Each line is taken up to its first
    // zero byte and without its line end (LF or CR LF), split at every comma,
    // and what follows the last comma is dropped. Lines that hold no field
    // (a blank line, a trailing line end) are skipped.
    static TestPlanSteps parse(const QByteArray& bytes);
    // The file's bytes: every field followed by ",", one line per step.
    static QByteArray serialize(const TestPlanSteps& steps);

    // The steps of the file at `path`; nothing when it cannot be opened.
    static std::optional<TestPlanSteps> read(const QString& path);

    // Whether parse() takes every byte of a plan file: each line that holds
    // anything is UTF-8 text without a zero byte and ends with its last
    // field's comma (its line end, LF or CR LF, aside). Of any other file
    // the reader takes less than the file holds (a step name saved in
    // Windows-1251 becomes U+FFFD, a line ends at a zero byte, text after a
    // line's last comma is dropped), and a plan written from what it took
    // has lost the rest.
    static bool readsWhole(const QByteArray& bytes);

    // Where the old bytes of the plan file at `path` are kept before an
    // edited plan is written over them: in the folder "unreadable" beside
    // it (the chooser lists a folder's files, never its folders), under the
    // file's own name, or with ".2", ".3", ... added when that is taken.
    static QString keptAsidePath(const QString& path);

    // What became of the old bytes of a plan file about to be written over.
    struct KeptAside {
        bool needed = false;   // the file was there and not read whole
        bool kept = false;     // its bytes now lie at `path`, whole
        QString path;
        bool folderNotMade = false;   // the folder of `path` is missing and cannot be made
        QString reason;        // the system's, when they could not be kept otherwise
    };
    // When the file at `path` is there and not read whole, copies its bytes
    // to keptAsidePath(path), whole or not at all; the file stays.
    static KeptAside keepAsideIfNotWhole(const QString& path);
    // Takes back a copy keepAsideIfNotWhole() made, once the file it was
    // kept from stays as it was (and its folder, when that is left empty).
    static void dropKeptAside(const KeptAside& aside);

    // False for a text holding a comma or a line break (the file format has
    // no quoting, so it would split into two fields on reading) or a zero
    // character (reading ends the line there).
    static bool isWritableField(const QString& field);
    // A plan name becomes a file name: it must not be blank nor hold a path
    // part ("/", "\\", ":", ".."), nor anything isWritableField() refuses.
    static bool isUsableName(const QString& name);
    // The plan's file name (the name and ".csv", in UTF-8) is not too long
    // for the file system of `folderPath`.
    static bool fitsFolder(const QString& name, const QString& folderPath);
    // Both of the above.
    static bool isUsableName(const QString& name, const QString& folderPath);
    // The plan's name (field 117 of its first step) and its file name.
    static QString planName(const TestPlanSteps& steps);
    static QString fileName(const TestPlanSteps& steps);

    // The first step with a field the file cannot hold (a comma or a line
    // break: it would split on reading and shift every later field of the
    // step), or -1 when every field can be written.
    static int unwritableStep(const TestPlanSteps& steps);

    // What came of a write. Whatever failed, an old file of the plan's name
    // stays whole.
    enum class WriteResult {
        Written,
        PlanDoesNotCount,   // no steps, or a first step too short: nothing to write
        UnusableName,       // see isUsableName(name, folderPath)
        FieldHoldsSeparator,   // see unwritableStep()
        FolderNotMade,      // the folder is missing and cannot be made
        NameTakenByFolder,  // a folder stands where the file belongs
        FolderNotWritable,  // no file can be made in the folder
        WriteFailed,        // the bytes did not all reach the disk
    };
    // Writes the plan into `folderPath` (made when missing) under its name,
    // replacing a file of that name whole or not at all.
    static WriteResult write(const QString& folderPath, const TestPlanSteps& steps);
    // The path `write` writes to.
    static QString targetPath(const QString& folderPath, const TestPlanSteps& steps);
};
