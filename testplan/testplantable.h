#pragma once
// The injector database as a read-only table: part number and test type of
// each injector row, filtered by part number.

#include "testplan/planrecords.h"

#include <QAbstractTableModel>
#include <QString>
#include <QVector>

class TestPlanTable : public QAbstractTableModel {
public:
    // Loads the database at `fileName`; a file that cannot be opened leaves
    // the model empty (see loaded()), and the owner tells the operator.
    explicit TestPlanTable(const QString& fileName, QObject* parent = nullptr);

    bool loaded() const { return m_loaded; }
    QString fileName() const { return m_fileName; }
    int lineCount() const { return m_lineCount; }
    int maxFields() const { return m_maxFields; }
    const TestPlanSteps& allRows() const { return m_allRows; }
    int shownCount() const { return m_shown.size(); }
    // The shown row at `row`, or nothing when the row is not shown.
    std::optional<TestPlanStep> shownRow(int row) const;
    // Where the shown row `row` stands in allRows(), or -1 when not shown.
    int allRowOf(int row) const;
    // The shown row of allRows()' row `allRow`, or -1 when it is not shown.
    int shownRowOf(int allRow) const;

    // Shows the rows whose part number contains `text` (case-sensitive; the
    // empty text shows every row), in file order. Views see a reset, so they
    // never keep a row that is no longer there.
    void setFilter(const QString& text);
    // Reads the file again and shows every row.
    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void load();
    void showAll();
    static int fieldOfColumn(int column);

    QString m_fileName;
    int m_lineCount = 0;
    int m_maxFields = 0;
    TestPlanSteps m_allRows;
    // The shown rows as positions in m_allRows, ascending: filtering copies
    // no rows, and a row keeps its identity across filters.
    QVector<int> m_shown;
    bool m_loaded = false;
};
