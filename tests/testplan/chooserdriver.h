#pragma once
// Driving the plan chooser as an operator does: finding its widgets, showing
// one maker's page, clicking a list's cell and pressing OK.

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

namespace chooserdriver {

template <class T>
T* child(QWidget& widget, const QString& name)
{
    T* found = widget.findChild<T*>(name);
    if (!found)
        qFatal("no widget %s", qPrintable(name));
    return found;
}

// Maker tab `maker` (0 Bosch ... 3 Denso), page 0 Embedded or 1 User.
inline void showPage(QWidget& chooser, int maker, int page)
{
    child<QTabWidget>(chooser, "tabWidget")->setCurrentIndex(maker);
    const QString pages = maker == 0 ? QStringLiteral("tabWidget_bd") : QStringLiteral("tabWidget_bd_%1").arg(maker + 1);
    child<QTabWidget>(chooser, pages)->setCurrentIndex(page);
}

inline void clickOk(QWidget& chooser)
{
    QTest::mouseClick(child<QDialogButtonBox>(chooser, "buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

inline QPoint cellCentre(QAbstractItemView* view, const QModelIndex& index)
{
    return view->visualRect(index).center();
}

inline void clickCell(QTableWidget* table, int row)
{
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cellCentre(table, table->model()->index(row, 0)));
}

} // namespace chooserdriver
