// Takes screenshots of the pressure gauge and the CP graph as a person sees
// them, for looking at by eye: run under a real X server (see
// scripts/screenshot-graph.sh). Writes PNGs into the folder given as the
// only argument.

#include "base/seams.h"
#include "app/startup.h"
#include "testplan/cpgraph.h"
#include "widgets/manometer.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QWidget>
#include <cmath>
#include <cstdio>

namespace {

void save(QWidget& widget, const QString& folder, const QString& name)
{
    widget.show();
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name);
    if (!widget.grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

// Three gauges side by side at the given values.
void shootGauges(const QString& folder, const QString& name, QSize size, double maximum,
                 const QList<double>& values, const QFont* valueFont)
{
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    for (double value : values) {
        auto* gauge = new ManoMeter(&row);
        if (valueFont)
            gauge->setValueFont(*valueFont);
        gauge->setFixedSize(size);
        gauge->setMinimum(0);
        gauge->setMaximum(maximum);
        gauge->setValue(value);
        layout->addWidget(gauge);
    }
    save(row, folder, name);
}

// A pump's rail pressure after a pulse: a rise, ripple and a slow fall.
quint16 pressureSample(int i)
{
    const double rise = 1 - std::exp(-i / 12.0);
    const double ripple = 25 * std::sin(i / 3.0) + 8 * std::sin(i * 1.7);
    return quint16(1100 + 500 * rise - 0.8 * i + ripple);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    prepareApplication();   // the design fonts, as Korvane has them
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);

    // As the CP tester places it: 163 x 163, 0 ... 2.5 kbar, the panel's font.
    QFont panelFont(QStringLiteral("Tahoma"), 12);
    panelFont.setBold(true);
    shootGauges(folder, QStringLiteral("gauge-kbar.png"), QSize(163, 163), 2.5, {0.0, 1.2, 2.65}, &panelFont);
    // At its own size and range, where the bands and the red unit text show.
    shootGauges(folder, QStringLiteral("gauge-default.png"), QSize(311, 311), 300, {40, 150, 260}, nullptr);

    QTemporaryDir appFolder;   // the data file goes here, not beside the tool
    setAppDir(appFolder.path());
    CPGraph graph;
    graph.resize(700, 600);
    graph.clearSamples();
    for (int i = 0; i < 250; ++i)
        graph.addSample(pressureSample(i));
    graph.show();
    QApplication::processEvents();
    graph.draw();
    save(graph, folder, QStringLiteral("cpgraph.png"));
    return 0;
}
