#pragma once
// Text files the operator edits by hand (style sheet, print comment) are read
// as UTF-8 up to their first zero byte: whatever follows one is not text.

#include <QByteArray>
#include <QString>

inline QString utf8UpToFirstZero(const QByteArray& bytes)
{
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero >= 0 ? bytes.left(zero) : bytes);
}
