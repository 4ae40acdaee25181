/*
 * Lays out and paints the result report on a paged device. drawReport starts a QPainter and hands
 * it to ReportPainter, whose paint draws the header, the two titled boxes, the result line, the
 * step blocks and the curve, in that order, at fixed device coordinates. stepBlockPlaces and
 * curvePlace work out where each block and the curve go and when a page break comes first; the
 * painter only follows them. The text helpers turn HTML pieces into plain text through
 * appendedParagraphsText, so every block is drawn as plain text with line breaks.
 */
#include "cptester/resultreport.h"

#include "base/log.h"
#include "cptester/reportcurve.h"
#include "cptester/runchecks.h"
#include "cptester/runtexts.h"

#include <QImage>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

const char* const kReportVersion = "19-09-2019";

namespace {

// Each step block is kBlockHeight tall, and the next one starts kBlockPitch lower, which leaves a
// 20-pixel gap. The first page's blocks start at kFirstBase, the second page's at kSecondPageBase
// and every later page's at kLaterPageBase.
constexpr int kFirstPageSteps = 3;
constexpr int kStepsPerPage = 6;
constexpr int kBlockPitch = 150;
constexpr int kBlockHeight = 130;
constexpr int kFirstBase = 440;       // the line below the result title
constexpr int kSecondPageBase = 100;
constexpr int kLaterPageBase = 10;
// A curve whose top would fall below this goes to a new page at y 0.
constexpr int kCurveMaxTop = 600;

QFont arial(int pointSize, bool bold = false)
{
    QFont font(QStringLiteral("Arial"), pointSize);
    font.setBold(bold);
    return font;
}

QPen roundPen(const QColor& colour, int width, Qt::PenStyle style = Qt::SolidLine)
{
    return QPen(QBrush(colour), width, style, Qt::RoundCap, Qt::RoundJoin);
}

QString number(int value)
{
    return QString::number(value);
}

// The parts always come in this order: short day name, short month name, day, year. Only the names
// follow the system locale; the order does not.
QString shortDate(const QDate& date)
{
    const QLocale locale = QLocale::system();
    return locale.dayName(date.dayOfWeek(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.monthName(date.month(), QLocale::ShortFormat) + QLatin1Char(' ') + QString::number(date.day())
        + QLatin1Char(' ') + QString::number(date.year());
}

// The <b> tags only matter to the HTML parse in stepDataText. The block is drawn as plain text, so
// nothing prints bold and each &nbsp; becomes an ordinary space.
QString setPointLine(const TestStep& step)
{
    return QStringLiteral("<b>Supply&nbsp;  </b>") + number(step.supplyVolts) + QStringLiteral("<b>V</b>")
        + QStringLiteral("; &nbsp; &nbsp; &nbsp;    ")
        + (step.leftRotation ? QStringLiteral("<b>Rotation</b>&nbsp;  L") : QStringLiteral("<b>Rotation</b>&nbsp;  R"))
        + QStringLiteral("; &nbsp; &nbsp; &nbsp;  ") + QStringLiteral("<b>Pressuare &nbsp;  </b>")
        + number(step.hpMpa) + QStringLiteral("<b> MPa</b>") + QStringLiteral("; &nbsp; &nbsp; &nbsp;     ")
        + QStringLiteral("<b>Speed &nbsp; </b>") + number(step.stepRpm) + QStringLiteral("<b> RPM</b>")
        + QStringLiteral("; &nbsp; &nbsp; &nbsp;     ") + QStringLiteral("LP1 current &nbsp; ")
        + runcheck::sixDigits(step.lp1Current) + QStringLiteral("; &nbsp; &nbsp; &nbsp;     ")
        + QStringLiteral("LP2 current &nbsp; ") + runcheck::sixDigits(step.lp2Current)
        + QStringLiteral("; &nbsp; &nbsp; &nbsp;    ") + QStringLiteral("Temperature &nbsp; ")
        + number(step.temperature);
}

// A separator also follows Flow2 Min, so the line ends with a semicolon.
QString flowLimitLine(const TestStep& step)
{
    const QString separator = QStringLiteral("; &nbsp; &nbsp; &nbsp; ");
    return QStringLiteral("Flow1 Max &nbsp; ") + runcheck::sixDigits(step.flow1Max) + separator
        + QStringLiteral("Flow1 Min &nbsp; ") + runcheck::sixDigits(step.flow1Min) + separator
        + QStringLiteral("Flow2 Max &nbsp; ") + runcheck::sixDigits(step.flow2Max) + separator
        + QStringLiteral("Flow2 Min &nbsp; ") + runcheck::sixDigits(step.flow2Min) + separator;
}

// Paints one report; the painter has begun on the device.
class ReportPainter {
public:
    // Holds references only, so the painter, device and data must outlive it. m_defaultPen is the
    // painter's pen on entry, and it is put back after each coloured or border stroke.
    ReportPainter(QPainter& painter, QPagedPaintDevice& device, const ReportData& data)
        : m_painter(painter), m_device(device), m_data(data), m_defaultPen(painter.pen())
    {
    }

    // False when a page could not be begun.
    bool paint(TestStep& current)
    {
        // Order matters: stepBlocks and curve may begin new pages, so the header, the boxes and
        // the result always land on page one. Each part sets its own font and pen.
        header();
        boxes();
        result();
        stepBlocks(current);
        curve();
        return m_pagesOk;
    }

private:
    QString text(const PlanText& texts) const { return texts.pick(m_data.language); }

    // A failed page break does not stop the painting. It is remembered, and drawReport then
    // reports the document as not ended.
    void newPage()
    {
        if (!m_device.newPage())
            m_pagesOk = false;
    }

    // Drawn on page one only: the icon in the top-left corner, the title centred across 800
    // pixels, and the date and version text at x 450 on the top line.
    void header()
    {
        m_painter.drawImage(QRect(10, 10, 50, 50), QImage(QStringLiteral(":/appicon_old.ico")));
        m_painter.setFont(arial(32, true));
        m_painter.drawText(QRect(0, 20, 800, 50), Qt::AlignCenter, QStringLiteral("Korvane"));
        m_painter.setFont(arial(10));
        m_painter.drawText(QPoint(450, 10), shortDate(m_data.dateTime.date()) + QStringLiteral("   (ver: ")
                                                + QLatin1String(kReportVersion) + QStringLiteral(")  "));
    }

    // Draws the border with the thick border pen, then the title in 14 pt and the body in 10 pt,
    // both with the default pen.
    void titledBox(const QRect& border, const QRect& title, const PlanText& titleText, const QRect& body,
                   const QString& bodyText)
    {
        m_painter.setPen(m_borderPen);
        m_painter.drawRect(border);
        m_painter.setPen(m_defaultPen);
        m_painter.setFont(arial(14));
        m_painter.drawText(title, Qt::AlignCenter, text(titleText));
        m_painter.setFont(arial(10));
        m_painter.drawText(body, Qt::AlignLeft, bodyText);
    }

    // Two boxes side by side, each 380 wide, from y 100 to 300: the plan summary on the left and
    // the client profile on the right, each body indented under its title.
    void boxes()
    {
        titledBox(QRect(10, 100, 380, 200), QRect(20, 100, 380, 50), RunTexts::pumpInfo, QRect(80, 150, 380, 200),
                  m_data.summaryText);
        titledBox(QRect(390, 100, 380, 200), QRect(400, 100, 380, 50), RunTexts::clientProfile,
                  QRect(460, 150, 380, 140), m_data.clientText);
    }

    // The heading is centred between y 290 and 390. The result text starts at a baseline point at
    // x 400, so a long text runs to the right from the middle.
    void result()
    {
        m_painter.setFont(arial(14));
        m_painter.drawText(QRect(0, 290, 800, 100), Qt::AlignCenter, text(RunTexts::result));
        m_painter.setFont(arial(10));
        m_painter.drawText(QPoint(400, 390), m_data.resultText);
    }

    // Leaves the coloured pen set; stepBlock sets the default pen again before the HP text.
    void flowResult(const QRect& place, const FlowMark& mark)
    {
        m_painter.setPen(roundPen(mark.colour, 3));
        m_painter.drawText(place, Qt::AlignLeft, mark.text);
    }

    // `step`: the step's set points, or nothing when the step cannot be
    // read (it then prints none).
    void stepBlock(int index, int y, const TestStep* step)
    {
        // A block has three columns: step name in 0 to 200, set points in 200 to 600, readings in
        // 600 to 750. Within the readings column, flow 1 is at y, flow 2 at y + 65 and HP at y +
        // 95.
        m_painter.setPen(m_defaultPen);
        m_painter.setFont(arial(8));
        // The set-point line is longer than its column; it wraps, so the LP
        // currents and the temperature at its end are printed too.
        if (step)
            m_painter.drawText(QRect(210, y, 400, kBlockHeight), Qt::AlignLeft | Qt::TextWordWrap,
                               stepDataText(*step));
        m_painter.setFont(arial(10));
        // steps and results share the same index, so results needs an entry for every step.
        m_painter.drawText(QRect(10, y, 200, kBlockHeight), Qt::AlignCenter,
                           stepField(m_data.steps.at(index), PlanField::stepName));
        const StepResult measured = m_data.results.at(index);
        m_painter.setFont(arial(8));
        // Readings need both a loaded step, for its limits, and a measured result. If either is
        // missing, the not-measured text prints instead.
        if (step && measured.measured) {
            flowResult(QRect(610, y, 150, 65),
                       flowResultMark(1, measured.flow1Result, step->flow1Min, step->flow1Max, measured.flow1Checked));
            flowResult(QRect(610, y + 65, 150, 65),
                       flowResultMark(2, measured.flow2Result, step->flow2Min, step->flow2Max, measured.flow2Checked));
            m_painter.setPen(m_defaultPen);
            m_painter.drawText(QRect(610, y + 95, 150, 65), Qt::AlignLeft, hpResultText(measured.hpResult));
        } else {
            // No reading and no mark: whatever an earlier run read is not
            // this run's.
            m_painter.drawText(QRect(610, y, 150, 65), Qt::AlignLeft, notMeasuredText(m_data.language));
        }
        // Borders go last, over the text: the outer box and the two column dividers, each drawn as
        // a rectangle from the block's left edge.
        m_painter.setPen(m_borderPen);
        m_painter.drawRect(QRect(0, y, 750, kBlockHeight));
        m_painter.drawRect(QRect(0, y, 200, kBlockHeight));
        m_painter.drawRect(QRect(0, y, 600, kBlockHeight));
    }

    void stepBlocks(TestStep& current)
    {
        // The places come from the step count alone, before any step is loaded, so a step that
        // fails to load still keeps its slot.
        const QVector<ReportPlace> places = stepBlockPlaces(m_data.steps.size());
        for (int i = 0; i < places.size(); ++i) {
            // loadStep's result only decides whether set points and readings print; the step name
            // and the borders always print.
            const bool readable = loadStep(current, m_data.steps, i, m_data.info);
            if (places.at(i).newPage)
                newPage();
            stepBlock(i, places.at(i).y, readable ? &current : nullptr);
        }
    }

    void curve()
    {
        // The page break is taken before the printGraph and curve checks.
        const ReportPlace place = curvePlace(m_data.steps.size());
        if (place.newPage) {
            logLine(QStringLiteral("Printer new page"));
            newPage();
        }
        if (!m_data.printGraph || !m_data.curve)
            return;
        const int top = place.y;
        m_painter.setPen(roundPen(Qt::black, 2));
        m_painter.drawRect(QRect(35, top, 685, 200));
        m_painter.setPen(roundPen(Qt::gray, 2, Qt::DashLine));
        m_painter.setFont(m_data.steps.isEmpty() ? arial(14) : arial(8));
        // Three dashed grid lines at x 251, 468 and 684 (216.58 * j + 35, cut to int), labelled
        // 360, 720 and 1080 just below the frame. The labels are 14 pt when the plan has no steps
        // and 8 pt otherwise.
        for (int j = 1; j <= 3; ++j) {
            const int x = int(216.58 * j + 35);
            m_painter.drawLine(x, top, x, top + 200);
            m_painter.drawText(QPoint(x, top + 220), QString::number(360 * j));
        }
        m_painter.setPen(roundPen(Qt::red, 2));
        m_painter.drawLines(reportcurve::curveLines(*m_data.curve, top));
        m_painter.setPen(m_defaultPen);
    }

    QPainter& m_painter;
    QPagedPaintDevice& m_device;
    const ReportData& m_data;
    const QPen m_defaultPen;
    const QPen m_borderPen = roundPen(Qt::black, 3);
    bool m_pagesOk = true;
};

} // namespace

// When the painter cannot start on the device, began stays false and nothing is drawn. ended needs
// both a successful end and every page break to have worked.
ReportPainting drawReport(QPagedPaintDevice& device, const ReportData& data, TestStep& current)
{
    ReportPainting painting;
    QPainter painter;
    if (!painter.begin(&device))
        return painting;
    painting.began = true;
    const bool pagesOk = ReportPainter(painter, device, data).paint(current);
    painting.ended = painter.end() && pagesOk;
    return painting;
}

// Trace: steps 0 to 2 sit at y 440, 590 and 740 on page one. Step 3 starts page two at 100, and
// steps 4 to 8 follow at 250 up to 850. Step 9 starts page three at 10, and later pages start at
// steps 15, 21 and so on. k counts the blocks on the current page.
QVector<ReportPlace> stepBlockPlaces(int stepCount)
{
    QVector<ReportPlace> places;
    int base = kFirstBase;
    int k = 0;
    for (int i = 0; i < stepCount; ++i) {
        ReportPlace place;
        if (i == kFirstPageSteps) {
            place.newPage = true;
            base = kSecondPageBase;
            k = 0;
        } else if (i > kFirstPageSteps && (i - kFirstPageSteps) % kStepsPerPage == 0) {
            place.newPage = true;
            base = kLaterPageBase;
            k = 0;
        }
        place.y = base + kBlockPitch * k;
        places << place;
        ++k;
    }
    return places;
}

// Trace: with no steps the curve goes at 440, and with one step at 440 + 150 = 590, both on page
// one. Two steps give 740, which is past 600, so the curve moves to a new page at y 0. Four steps
// give 250 + 150 = 400, on page two.
ReportPlace curvePlace(int stepCount)
{
    const QVector<ReportPlace> blocks = stepBlockPlaces(stepCount);
    ReportPlace place;
    place.y = blocks.isEmpty() ? kFirstBase : blocks.last().y + kBlockPitch;
    if (place.y > kCurveMaxTop) {
        place.newPage = true;
        place.y = 0;
    }
    return place;
}

// Each paragraph goes into a new block, except while the document is still empty, so leading empty
// strings add no line. A "<br>" fragment inserts a line break. toPlainText turns line and block
// breaks into newlines and &nbsp; into spaces.
QString appendedParagraphsText(const QStringList& htmlParagraphs)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    for (const QString& paragraph : htmlParagraphs) {
        cursor.movePosition(QTextCursor::End);
        if (!document.isEmpty())
            cursor.insertBlock();
        cursor.insertFragment(QTextDocumentFragment::fromHtml(paragraph));
    }
    return document.toPlainText();
}

QString stepDataText(const TestStep& step)
{
    const QString br = QStringLiteral("<br>");
    return appendedParagraphsText(
        {QString(), br, setPointLine(step) + br, br, flowLimitLine(step), br, QString(), br});
}

// A value of exactly 0 prints "No FlowN" in black, whatever the limits. Otherwise the mark is
// green within the limits and red outside, but black when the flow was not checked. Example: 10
// against 9 and 11 gives "Flow1 10 (OK)" in green; 11 gives "(X)" in red, because both limits are
// excluded.
FlowMark flowResultMark(int channel, double value, double min, double max, bool checked)
{
    const QString name = QStringLiteral("Flow%1").arg(channel);
    const bool within = runcheck::flowWithinLimits(value, min, max);
    FlowMark mark;
    mark.colour = within ? QColor(Qt::green) : QColor(Qt::red);
    QString line;
    if (value == 0) {
        line = QStringLiteral("No ") + name + QStringLiteral(" &nbsp; ");
        mark.colour = Qt::black;
    } else {
        line = name + QStringLiteral(" &nbsp; ") + runcheck::sixDigits(value)
            + (within ? QStringLiteral(" (OK) ") : QStringLiteral(" (X) "));
        if (!checked)
            mark.colour = Qt::black;
    }
    const QString br = QStringLiteral("<br>");
    mark.text = channel == 1 ? appendedParagraphsText({QString(), br, line, br}) : appendedParagraphsText({line, br});
    return mark;
}

QString notMeasuredText(int language)
{
    return appendedParagraphsText({QString(), QStringLiteral("<br>"), RunTexts::notMeasured.pick(language),
                                   QStringLiteral("<br>")});
}

QString hpResultText(double hpResult)
{
    return appendedParagraphsText(
        {QStringLiteral("HP &nbsp; ") + runcheck::sixDigits(hpResult), QStringLiteral("<br>")});
}

// The temperature text goes into the list as it is, as one of the HTML paragraphs.
QStringList temperatureNote(int language, const QString& temperatureText)
{
    return {RunTexts::temperatureHeading.pick(language), temperatureText, QStringLiteral("&nbsp;<br>")};
}
