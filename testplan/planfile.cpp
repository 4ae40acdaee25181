/*
 * Reads and writes custom plan files and finds the plan folders and their file name limit. parse
 * and serialize are the two halves of the format. readsWhole tells whether parse would lose any
 * bytes of a file. keepAsideIfNotWhole copies such a file's old bytes before an overwrite, and
 * dropKeptAside removes that copy again. write checks the plan, its name and its fields before it
 * touches the disk. It then writes through QSaveFile, so the old file is replaced only when commit
 * succeeds.
 */
#include "testplan/planfile.h"

#include "base/seams.h"
#include "base/wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstring>
#include <limits>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace PlanFolder {
const char* const boschUser = "/custom_tp/bosch/";
const char* const siemensUser = "/custom_tp/siemens_usr/";
const char* const siemensEmbedded = "/custom_tp/siemens_emb/";
const char* const delphiUser = "/custom_tp/delphi_usr/";
const char* const delphiEmbedded = "/custom_tp/delphi_emb/";
const char* const densoUser = "/custom_tp/denso_usr/";
const char* const densoEmbedded = "/custom_tp/denso_emb/";

QString path(const char* folderText)
{
    return appDir() + QString::fromLatin1(folderText);
}

QStringList planFiles(const QString& folderPath)
{
    const QDir dir(folderPath);
    if (!dir.exists())
        return QStringList();
    return dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Size | QDir::Reversed);
}

int maxFileNameBytes(const QString& folderPath)
{
    constexpr int kUsualLimit = 255;
#ifdef Q_OS_UNIX
    // cleanPath strips a trailing slash, so walking up through QFileInfo::path() ends at the root,
    // where the parent equals the folder.
    QString folder = QDir::cleanPath(QDir(folderPath).absolutePath());
    // A folder still to be made lies on the file system of the nearest
    // folder above it.
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            return kUsualLimit;
        folder = parent;
    }
    // pathconf returns -1 on error or when there is no limit. Only a positive limit that fits in
    // an int is used.
    const long limit = pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    if (limit > 0 && limit <= std::numeric_limits<int>::max())
        return int(limit);
#else
    Q_UNUSED(folderPath)
#endif
    return kUsualLimit;
}
} // namespace PlanFolder

namespace {

// One line of a plan file without its line end, up to its first zero byte.
QByteArray cleanLine(const char* data, int length)
{
    const void* zero = memchr(data, '\0', static_cast<size_t>(length));
    if (zero)
        length = static_cast<int>(static_cast<const char*>(zero) - data);
    // Only one CR is removed from the end of the line.
    if (length > 0 && data[length - 1] == '\r')
        --length;
    return QByteArray(data, length);
}

QByteArray lineEnd()
{
#ifdef Q_OS_WIN
    return QByteArrayLiteral("\r\n");
#else
    return QByteArrayLiteral("\n");
#endif
}

} // namespace

TestPlanSteps PlanFile::parse(const QByteArray& bytes)
{
    TestPlanSteps steps;
    const char* data = bytes.constData();
    int start = 0;
    while (start < bytes.size()) {
        int end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        const QByteArray line = cleanLine(data + start, end - start);
        start = end + 1;
        QStringList fields = QString::fromUtf8(line).split(QLatin1Char(','), Qt::KeepEmptyParts);
        // Every field is written followed by a comma: what follows the last
        // comma is the line end, or nothing.
        fields.removeLast();
        if (!fields.isEmpty())
            steps.append(fields);
    }
    return steps;
}

QByteArray PlanFile::serialize(const TestPlanSteps& steps)
{
    QByteArray bytes;
    for (const TestPlanStep& step : steps) {
        for (const QString& field : step) {
            bytes += field.toUtf8();
            bytes += ',';
        }
        // The line end is CR LF on Windows and LF elsewhere. parse accepts either.
        bytes += lineEnd();
    }
    return bytes;
}

std::optional<TestPlanSteps> PlanFile::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parse(file.readAll());
}

bool PlanFile::readsWhole(const QByteArray& bytes)
{
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // fromUtf8 turns invalid bytes into U+FFFD, so the bytes change when encoded back. That
        // mismatch flags text that is not UTF-8.
        if (line.contains('\0') || !line.endsWith(',') || QString::fromUtf8(line).toUtf8() != line)
            return false;
    }
    return true;
}

QString PlanFile::keptAsidePath(const QString& path)
{
    const QFileInfo plan(path);
    const QString first = plan.path() + QStringLiteral("/unreadable/") + plan.fileName();
    QString candidate = first;
    // exists() follows symbolic links and reports false for a dangling link, so links are checked
    // as well. A taken "unreadable/P.csv" leads to "P.csv.2", then "P.csv.3".
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = first + QLatin1Char('.') + QString::number(n);
    return candidate;
}

PlanFile::KeptAside PlanFile::keepAsideIfNotWhole(const QString& path)
{
    KeptAside aside;
    // A missing path or a folder gives needed=false, and nothing is copied.
    if (!QFileInfo(path).isFile())
        return aside;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        if (readsWhole(bytes))
            return aside;
        aside.needed = true;
        aside.path = keptAsidePath(path);
        // If the folder cannot be made, kept stays false and reason stays empty.
        aside.folderNotMade = !QDir().mkpath(QFileInfo(aside.path).path());
        if (!aside.folderNotMade)
            aside.kept = writeWholeFile(aside.path, bytes, &aside.reason);
    } else {
        // Bytes that cannot be looked at cannot be told whole.
        aside.needed = true;
        aside.path = keptAsidePath(path);
        // kept stays false and no folder is made. The reason comes from the failed open.
        aside.reason = file.errorString();
    }
    return aside;
}

void PlanFile::dropKeptAside(const KeptAside& aside)
{
    if (!aside.kept)
        return;
    QFile::remove(aside.path);
    // rmdir removes only an empty folder, so other kept copies in it stay.
    QDir().rmdir(QFileInfo(aside.path).path());
}

bool PlanFile::isWritableField(const QString& field)
{
    return !field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('\n'))
        && !field.contains(QLatin1Char('\r')) && !field.contains(QChar(0));
}

bool PlanFile::isUsableName(const QString& name)
{
    if (name.trimmed().isEmpty() || !isWritableField(name))
        return false;
    // These are substring checks, so a name such as "a..b" is refused as well.
    static const char* const forbidden[] = {"/", "\\", ":", ".."};
    for (const char* part : forbidden)
        if (name.contains(QLatin1String(part)))
            return false;
    return true;
}

bool PlanFile::fitsFolder(const QString& name, const QString& folderPath)
{
    // The length is counted in UTF-8 bytes with ".csv" added. An ASCII name of 252 characters
    // gives 256 bytes, which is over a limit of 255. Each Cyrillic letter counts as two bytes.
    const int bytes = (name + QStringLiteral(".csv")).toUtf8().size();
    return bytes <= PlanFolder::maxFileNameBytes(folderPath);
}

bool PlanFile::isUsableName(const QString& name, const QString& folderPath)
{
    return isUsableName(name) && fitsFolder(name, folderPath);
}

int PlanFile::unwritableStep(const TestPlanSteps& steps)
{
    for (int i = 0; i < steps.size(); ++i) {
        for (const QString& field : steps.at(i))
            if (!isWritableField(field))
                return i;
    }
    return -1;
}

QString PlanFile::planName(const TestPlanSteps& steps)
{
    // value(0) gives an empty step when there are no steps, instead of indexing an empty list.
    return stepField(steps.value(0), PlanField::planName);
}

QString PlanFile::fileName(const TestPlanSteps& steps)
{
    return planName(steps) + QStringLiteral(".csv");
}

QString PlanFile::targetPath(const QString& folderPath, const TestPlanSteps& steps)
{
    QString folder = folderPath;
    // A slash is added only when it is missing, so "a" and "a/" give the same path.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + fileName(steps);
}

PlanFile::WriteResult PlanFile::write(const QString& folderPath, const TestPlanSteps& steps)
{
    // Every check before mkpath leaves the disk untouched.
    if (!customPlanCounts(steps))
        return WriteResult::PlanDoesNotCount;
    if (!isUsableName(planName(steps), folderPath))
        return WriteResult::UnusableName;
    if (unwritableStep(steps) >= 0)
        return WriteResult::FieldHoldsSeparator;
    if (!QDir().mkpath(folderPath))
        return WriteResult::FolderNotMade;
    const QString target = targetPath(folderPath, steps);
    // A folder at the target path is reported as its own result instead of as a failed open.
    if (QFileInfo(target).isDir())
        return WriteResult::NameTakenByFolder;
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return WriteResult::FolderNotWritable;
    // The old file must not be replaced by a part of the plan.
    if (!writeAndFlush(file, serialize(steps))) {
        // cancelWriting discards the partly written file. Without a commit the old file stays as
        // it was.
        file.cancelWriting();
        return WriteResult::WriteFailed;
    }
    // A commit that fails is reported as FolderNotWritable, the same result as a failed open.
    return file.commit() ? WriteResult::Written : WriteResult::FolderNotWritable;
}
