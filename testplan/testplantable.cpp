/*
 * Backs a two-column view of the injector database. load() reads the file into m_allRows, and
 * m_shown holds the positions of the rows a view currently sees, so filtering copies no rows.
 * reload() and setFilter() wrap their changes in a model reset. A view's row maps to m_allRows
 * through allRowOf, and back through shownRowOf.
 */
#include "testplan/testplantable.h"

#include "testplan/plandatabase.h"

#include <algorithm>
#include <numeric>

TestPlanTable::TestPlanTable(const QString& fileName, QObject* parent)
    : QAbstractTableModel(parent)
    , m_fileName(fileName)
{
    load();
}

void TestPlanTable::load()
{
    const std::optional<DatabaseRows> read = PlanDatabase::read(m_fileName);
    m_loaded = read.has_value();
    // A failed read leaves no rows, zero counts and m_loaded false, so the view is empty.
    const DatabaseRows rows = read.value_or(DatabaseRows{});
    m_lineCount = rows.lineCount;
    m_maxFields = rows.maxFields;
    m_allRows = rows.rows;
    showAll();
}

void TestPlanTable::showAll()
{
    m_shown.resize(m_allRows.size());
    // Fills m_shown with 0, 1, 2 and so on, so each shown row is its own position: three rows give
    // {0, 1, 2}.
    std::iota(m_shown.begin(), m_shown.end(), 0);
}

void TestPlanTable::reload()
{
    beginResetModel();
    load();
    endResetModel();
}

std::optional<TestPlanStep> TestPlanTable::shownRow(int row) const
{
    const int at = allRowOf(row);
    if (at < 0)
        return std::nullopt;
    return m_allRows.at(at);
}

int TestPlanTable::allRowOf(int row) const
{
    // Any row outside the shown range, negative ones included, maps to -1, which shownRow turns
    // into no row.
    return row >= 0 && row < m_shown.size() ? m_shown.at(row) : -1;
}

int TestPlanTable::shownRowOf(int allRow) const
{
    // The binary search needs m_shown ascending, which showAll and setFilter's in-order scan both
    // keep. With m_shown {1, 4, 7}, allRow 4 gives shown row 1 and allRow 5 gives -1.
    const auto found = std::lower_bound(m_shown.cbegin(), m_shown.cend(), allRow);
    return found != m_shown.cend() && *found == allRow ? static_cast<int>(found - m_shown.cbegin()) : -1;
}

void TestPlanTable::setFilter(const QString& text)
{
    beginResetModel();
    m_shown.clear();
    for (int at = 0; at < m_allRows.size(); ++at)
        if (stepField(m_allRows.at(at), InjectorField::partNumber).contains(text))
            m_shown.append(at);
    endResetModel();
}

int TestPlanTable::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shown.size();
}

int TestPlanTable::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

int TestPlanTable::fieldOfColumn(int column)
{
    switch (column) {
    case 0:
        return InjectorField::partNumber;
    case 1:
        return InjectorField::testType;
    default:
        return -1;
    }
}

QVariant TestPlanTable::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    const std::optional<TestPlanStep> row = shownRow(index.row());
    const int field = fieldOfColumn(index.column());
    // An unshown row or a column past the second shows an empty string.
    if (!row || field < 0)
        return QString();
    return stepField(*row, field);
}

bool TestPlanTable::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int at = allRowOf(index.row());
    if (role != Qt::EditRole || at < 0)
        return false;
    const int field = fieldOfColumn(index.column());
    // Changes the stored row itself, so the change survives later filters until reload reads the
    // file again.
    setStepField(m_allRows[at], field < 0 ? InjectorField::id : field, value.toString());
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags TestPlanTable::flags(const QModelIndex& index) const
{
    // Selectable but never editable: the rows are the database as read.
    return QAbstractTableModel::flags(index) & ~Qt::ItemIsEditable;
}
