#include "testplan/cpgraph.h"

#include "base/messagebox.h"
#include "base/wholefile.h"
#include "testplan/cpgraphcurve.h"
#include "ui_cpgraph.h"

#include <QDir>
#include <QResizeEvent>
#include <QShowEvent>
#include <qcustomplot.h>

CPGraph::CPGraph(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::CPGraph)
{
    ui->setupUi(this);
    setUpPlot();
    dataFile.setFileName(cpgraph::dataFilePath());
    saveToFile = true;
    openDataFile();
    ui->pushButton_save_to_file->setChecked(true);
}

CPGraph::~CPGraph()
{
    delete ui;
}

void CPGraph::setUpPlot()
{
    QCPAxis* positionAxis = ui->plot->xAxis;
    positionAxis->setRange(0, cpgraph::kPositionAxisEnd);

    // Fixed ticks at the curve's quarter marks; the ticker takes the place of
    // automatic ticks.
    QSharedPointer<QCPAxisTickerText> ticker(new QCPAxisTickerText);
    ticker->setTicks(QVector<double>{0, 360, 720, 1080},
                     QVector<QString>{QStringLiteral("0"), QStringLiteral("360"), QStringLiteral("720"),
                                      QStringLiteral("1080")});
    ticker->setSubTickCount(5);
    positionAxis->setTicker(ticker);

    positionAxis->setTickPen(QPen(Qt::darkGray, 2, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin));
    positionAxis->setSubTickPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Ticks as long as the plot is high reach across it: they are the grid.
    positionAxis->setTickLength(ui->plot->height(), 2);
}

bool CPGraph::frozen() const
{
    return ui->pushButton_stop->isChecked();
}

void CPGraph::clearSamples()
{
    if (frozen())
        return;
    xValues.clear();
    yValues.clear();
}

void CPGraph::addSample(quint16 value)
{
    if (frozen())
        return;
    xValues.append(xValues.isEmpty() ? 1.0 : xValues.last() + 1);
    yValues.append(double(value));
}

void CPGraph::draw()
{
    QCustomPlot* plot = ui->plot;
    plot->clearGraphs();
    QCPGraph* graph = plot->addGraph(plot->xAxis, plot->yAxis);

    // A frozen curve was smoothed and scaled when it was first drawn.
    if (!frozen()) {
        cpgraph::smoothForward(yValues);
        cpgraph::scalePositions(xValues);
    }
    if (saveToFile)
        appendCurveToFile();

    graph->setData(xValues, yValues, true);
    graph->setPen(QPen(Qt::red, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    plot->xAxis->setLabel(QStringLiteral("Step"));
    plot->yAxis->setLabel(QStringLiteral("Press"));
    plot->xAxis->setRange(0, cpgraph::kPositionAxisEnd);

    const cpgraph::CurveSpread spread = cpgraph::curveSpread(yValues);
    if (spread.fitsAxis)
        plot->yAxis->setRange(spread.axisLower(), spread.axisUpper());
    showSpread(cpgraph::spreadLabel(spread));
    plot->replot();
}

void CPGraph::showSpread(const QString& text)
{
    ui->label->setText(text);
    // The form's label was drawn for a narrower font than some platforms
    // give it: widen it rather than cut digits off the value.
    const int needed = ui->label->sizeHint().width();
    if (needed > ui->label->width())
        ui->label->resize(needed, ui->label->height());
}

void CPGraph::appendCurveToFile()
{
    // A closed file (saving switched on while the dialog was away, or a file
    // that could not be opened) takes nothing, without a word.
    if (!dataFile.isOpen())
        return;
    // One write per curve: the report's reader never meets half a block
    // that we meant to finish.
    const qint64 blockStart = dataFile.pos();
    if (writeAndFlush(dataFile, cpgraph::curveBlock(xValues, yValues)))
        return;
    // A block the disk did not take whole is cut off again, so the report
    // reads the curves before it. The file is closed, as after a Stop, so
    // the operator hears of it once and not at every curve that follows.
    const QString reason = dataFile.errorString();
    dataFile.close();
    QFile::resize(dataFile.fileName(), blockStart);
    msg::warning(this, QStringLiteral("CPTesterGraph"),
                 QStringLiteral("Cannot write %1: %2\nNo further curve is saved until \"Save to file\" is switched off "
                                "and on again.")
                     .arg(QDir::toNativeSeparators(dataFile.fileName()), reason));
}

void CPGraph::openDataFile()
{
    // Each opening starts an empty file, so the report can only read curves
    // of the present session, never the tail of an older, longer one.
    closeDataFile();
    dataFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
}

void CPGraph::closeDataFile()
{
    if (dataFile.isOpen())
        dataFile.close();
}

void CPGraph::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const cpgraph::Layout layout = cpgraph::layoutFor(event->size());
    ui->plot->setGeometry(layout.plot);
    ui->label_press->move(layout.pressureTitle);
    ui->pushButton_stop->move(layout.stopButton);
    ui->buttonBox->move(layout.buttonBox);
}

void CPGraph::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Closing the dialog closed the file; each new showing starts it afresh
    // so the curves of this showing reach the report.
    if (!event->spontaneous() && saveToFile)
        openDataFile();
}

void CPGraph::on_pushButton_stop_pressed()
{
    if (saveToFile)
        closeDataFile();
}

void CPGraph::on_pushButton_stop_released()
{
    if (saveToFile)
        openDataFile();
}

void CPGraph::on_pushButton_save_to_file_toggled(bool checked)
{
    saveToFile = checked;
    if (saveToFile)
        openDataFile();
    else
        closeDataFile();
}

void CPGraph::on_CPGraph_finished(int)
{
    closeDataFile();
}
