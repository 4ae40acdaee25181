#pragma once
// What every meter has: the range the user sets, the scale fitted to it, the
// value, the green and red bands, and the fonts and places of the texts.
// Changing anything the dial shows repaints its cached picture; changing the
// value repaints only the needle.

#include "widgets/widgetwithbackground.h"

#include <QFont>
#include <QString>

class AbstractMeter : public WidgetWithBackground {
    Q_OBJECT
    Q_PROPERTY(double minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(double maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(double value READ value WRITE setValue)
    Q_PROPERTY(double nominal READ nominal WRITE setNominal)
    Q_PROPERTY(double critical READ critical WRITE setCritical)
    Q_PROPERTY(QString prefix READ prefix WRITE setPrefix)
    Q_PROPERTY(QString suffix READ suffix WRITE setSuffix)
    Q_PROPERTY(QFont valueFont READ valueFont WRITE setValueFont)
    Q_PROPERTY(double valueOffset READ valueOffset WRITE setValueOffset)
    Q_PROPERTY(QFont digitFont READ digitFont WRITE setDigitFont)
    Q_PROPERTY(double digitOffset READ digitOffset WRITE setDigitOffset)
public:
    explicit AbstractMeter(QWidget* parent = nullptr);

    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double value() const { return m_value; }
    double nominal() const { return m_nominal; }
    double critical() const { return m_critical; }
    QString prefix() const { return m_prefix; }
    QString suffix() const { return m_suffix; }
    QFont valueFont() const { return m_valueFont; }
    double valueOffset() const { return m_valueOffset; }
    QFont digitFont() const { return m_digitFont; }
    double digitOffset() const { return m_digitOffset; }

    // The fitted scale the dial shows.
    double scaleMinimum() const { return m_min; }
    double scaleMaximum() const { return m_max; }

    // A range end is taken when it is finite and the range stays wider than
    // 0.00001, unless the scale fitted to the range would reach beyond the
    // largest double (see fitScaleRange); otherwise nothing changes. The other numbers are
    // taken only when finite: a NaN or an infinity changes nothing.
    void setMinimum(double minimum);
    void setMaximum(double maximum);
    void setNominal(double nominal);
    void setCritical(double critical);
    void setPrefix(const QString& prefix);
    void setSuffix(const QString& suffix);
    void setValueFont(const QFont& font);
    void setValueOffset(double offset);
    void setDigitFont(const QFont& font);
    void setDigitOffset(double offset);

signals:
    void valueChanged(int value);
    void valueChanged(double value);

public slots:
    // Both store a new value, repaint and emit both signals, the one of
    // their own type first; a value equal to the current one does nothing.
    void setValue(int value);
    void setValue(double value);

protected:
    // Fits m_min and m_max to the range; true when either changed.
    bool fitScale();

    double m_min = 0;
    double m_max = 1;
    double m_minimum = 0;
    double m_maximum = 1;
    double m_value = 0;
    double m_nominal = 0.25;
    double m_critical = 0.75;
    double m_valueOffset = 0;
    double m_digitOffset = 1;
    QFont m_valueFont;
    QFont m_digitFont;
    QString m_prefix;
    QString m_suffix;
};
