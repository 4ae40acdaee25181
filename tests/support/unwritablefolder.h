#pragma once
// A folder in which no file can be made, for tests of writes that must fail:
// a read-only folder, or, where the test runs with the rights to write there
// anyway (as root), a link into /proc in its place.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace korvanetest {

class UnwritableFolder {
public:
    explicit UnwritableFolder(const QString& folder)
        : m_folder(folder)
    {
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QFile probe(folder + QStringLiteral("/probe"));
        if (!probe.open(QIODevice::WriteOnly))
            return;
        probe.remove();
        makeWritable();
        QDir(folder).removeRecursively();
        QFile::link(QStringLiteral("/proc/self"), folder);
    }
    ~UnwritableFolder() { makeWritable(); }
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    // Lets files be written in the folder again (an empty folder in place
    // of the link).
    void makeWritable()
    {
        if (QFileInfo(m_folder).isSymLink()) {
            QFile::remove(m_folder);
            QDir().mkpath(m_folder);
            return;
        }
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

private:
    QString m_folder;
};

} // namespace korvanetest
