#pragma once
// The CP tester's pressure-curve window. While it is open the CP tester
// hands it one curve after the other, sample by sample; each finished curve
// is smoothed, plotted with its spread, and appended to "CP_GRAPH.csv" for
// the report. Stop freezes the picture on the last curve; "Save to file"
// switches the file output off and on.

#include <QDialog>
#include <QFile>
#include <QVector>

class QCustomPlot;

namespace Ui {
class CPGraph;
}

class CPGraph : public QDialog {
    Q_OBJECT
public:
    explicit CPGraph(QWidget* parent = nullptr);
    ~CPGraph() override;

    // The CP tester's calls for each curve: clearSamples, addSample for each
    // sample word in order, then draw. While Stop is down the first two do
    // nothing, so draw shows the frozen curve again.
    void clearSamples();
    void addSample(quint16 value);
    void draw();

    // The current curve: positions (sample numbers until drawn, then axis
    // positions) and values.
    const QVector<double>& positions() const { return xValues; }
    const QVector<double>& values() const { return yValues; }
    bool savingToFile() const { return saveToFile; }
    bool dataFileOpen() const { return dataFile.isOpen(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void on_pushButton_stop_pressed();
    void on_pushButton_stop_released();
    void on_pushButton_save_to_file_toggled(bool checked);
    void on_CPGraph_finished(int result);

private:
    void setUpPlot();
    bool frozen() const;
    void openDataFile();
    void closeDataFile();
    void appendCurveToFile();
    void showSpread(const QString& text);

    QVector<double> xValues;
    QVector<double> yValues;
    QFile dataFile;
    bool saveToFile = false;
    Ui::CPGraph* ui;
};
