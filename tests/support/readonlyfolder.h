#pragma once
// A folder that takes no writing while the object lives, as one on a
// read-only mount: its files cannot be opened for writing nor new ones made
// in it, while they can still be read. Its permission bits say so, and the
// thread that made the object keeps to them even as root: root's right to
// write past permission bits (CAP_DAC_OVERRIDE) is left out of the thread's
// effective capabilities until the object ends, which needs no privilege
// (unlike a mount) and touches no other thread. Make and end it on the
// thread that does the writing.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace korvanetest {

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder)
        : m_folder(folder)
    {
        QDirIterator files(folder, QDir::Files | QDir::Hidden);
        while (files.hasNext())
            QFile::setPermissions(files.next(), QFileDevice::ReadOwner);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        m_capsRead = syscall(SYS_capget, &m_header, m_saved) == 0;
        if (!m_capsRead)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[CAP_TO_INDEX(CAP_DAC_OVERRIDE)].effective &= ~CAP_TO_MASK(CAP_DAC_OVERRIDE);
        syscall(SYS_capset, &m_header, lowered);
    }
    ~ReadOnlyFolder()
    {
        if (m_capsRead)
            syscall(SYS_capset, &m_header, m_saved);
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QDirIterator files(m_folder, QDir::Files | QDir::Hidden);
        while (files.hasNext())
            QFile::setPermissions(files.next(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Whether a file can be made in the folder all the same (a file system
    // that ignores permission bits): a test then has no read-only folder.
    bool takesWriting() const
    {
        QFile probe(m_folder + QStringLiteral("/.probe"));
        if (!probe.open(QIODevice::WriteOnly))
            return false;
        probe.remove();
        return true;
    }

private:
    QString m_folder;
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_capsRead = false;
};

} // namespace korvanetest
