#pragma once
// Collects what the process writes to its standard output while it lives
// (the USB link prints its connection state there).
//
// QtTest writes its own lines to the standard output too: a check that
// fails inside the capture would have its FAIL line collected here and the
// test end without naming what failed. So when the capture ends in a test
// that has failed, what it held goes out after all.

#include <QByteArray>
#include <QTemporaryFile>
#include <QTest>
#include <cstdio>
#include <unistd.h>

namespace korvanetest {

class StdoutCapture {
public:
    StdoutCapture()
    {
        std::fflush(stdout);
        if (!m_file.open())
            return;
        m_saved = ::dup(STDOUT_FILENO);
        ::dup2(m_file.handle(), STDOUT_FILENO);
    }
    ~StdoutCapture() { text(); }

    // Ends the capture (once) and returns everything written meanwhile.
    QByteArray text()
    {
        if (m_saved >= 0) {
            std::fflush(stdout);
            ::dup2(m_saved, STDOUT_FILENO);
            ::close(m_saved);
            m_saved = -1;
            m_file.seek(0);
            m_text = m_file.readAll();
            if (QTest::currentTestFailed())
                passOn();
        }
        return m_text;
    }

private:
    void passOn() const
    {
        std::fwrite(m_text.constData(), 1, size_t(m_text.size()), stdout);
        std::fflush(stdout);
    }

    QTemporaryFile m_file;
    int m_saved = -1;
    QByteArray m_text;
};

} // namespace korvanetest
