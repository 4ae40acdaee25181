#pragma once
// Reading a written report back: its page count, its text laid out as on the
// page, and its pages as pictures, through poppler's tools.

#include "cptester/resultreport.h"

#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace reportchecks {

inline QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The page count pdfinfo reads, or -1 when it cannot read the file.
inline int pageCount(const QString& pdf)
{
    const QStringList lines = run(QStringLiteral("pdfinfo"), {pdf}).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

inline QString layoutText(const QString& pdf)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// Whether `words` stand in `text` with any run of blanks between them.
inline QRegularExpression wordsPattern(const QString& words)
{
    QString pattern = QRegularExpression::escape(words);
    pattern.replace(QStringLiteral("\\ "), QStringLiteral("\\s+"));
    return QRegularExpression(pattern);
}

inline bool hasText(const QString& text, const QString& words)
{
    return wordsPattern(words).match(text).hasMatch();
}

// How often `words` stand in `text`.
inline int timesIn(const QString& text, const QString& words)
{
    int times = 0;
    for (auto match = wordsPattern(words).globalMatch(text); match.hasNext(); match.next())
        ++times;
    return times;
}

// Whether each of `words` stands in `text` after the one before it.
inline bool hasTextInOrder(const QString& text, const QStringList& words)
{
    int from = 0;
    for (const QString& each : words) {
        const QRegularExpressionMatch match = wordsPattern(each).match(text, from);
        if (!match.hasMatch())
            return false;
        from = match.capturedEnd();
    }
    return true;
}

// Page `page` (from 1) at `dpi`.
inline QImage pageImage(const QString& pdf, int page, int dpi = 150)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                     QString::number(page), QStringLiteral("-l"), QString::number(page),
                                     QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

// Pixels that are plainly red, plainly green.
struct Colours {
    int red = 0;
    int green = 0;
};
inline Colours colours(const QImage& image)
{
    Colours found;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const int r = qRed(line[x]);
            const int g = qGreen(line[x]);
            const int b = qBlue(line[x]);
            if (r > 180 && g < 90 && b < 90)
                ++found.red;
            else if (g > 180 && r < 90 && b < 90)
                ++found.green;
        }
    }
    return found;
}

// Draws `data` to a PDF at `path` as the report does; false when painting
// did not finish.
inline bool writePdf(const QString& path, const ReportData& data, TestStep& current)
{
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return drawReport(printer, data, current).ended;
}

} // namespace reportchecks
