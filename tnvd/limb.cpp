/*
 * Shows the shaft angle three ways in one dialog: a dial picture with a crosshair and pointer, a
 * ruler picture with ticks and ten degree labels, and an LCD number. Limb::setAngle stores the
 * angle in both labels and repaints them. Each label's paintEvent draws its picture, then its
 * subclass's drawOver over the full rectangle, using the limb helpers for the arithmetic.
 */
#include "tnvd/limb.h"
#include "ui_limb.h"

#include "base/log.h"

#include <QPainter>
#include <QPixmap>
#include <cmath>

namespace limb {

QPoint pointerEnd(QPoint centre, int radius, int angle)
{
    // The dial has always turned by 3.14 for half a turn; keep its reading.
    const double radians = angle * 3.14 / 180;
    // Screen y grows downward, so adding the sine turns the pointer clockwise; centre (100,100),
    // radius 100 and angle 0 give (200,100).
    return QPoint(int(centre.x() + radius * std::cos(radians)), int(centre.y() + radius * std::sin(radians)));
}

std::array<int, 10> ruleLabels(int angle)
{
    std::array<int, 10> labels{};
    for (int j = 1; j <= 10; ++j)
        labels[size_t(j - 1)] = (((angle + 5 - j) % 360) + 360) % 360;
    return labels;
}

QFont scaledFont(const QFont& font, double factor)
{
    QFont scaled = font;
    // Qt reports -1 for the unit a font is not sized in, so only the branch for its own unit runs;
    // max keeps the size at least 1.
    if (font.pointSizeF() > 0)
        scaled.setPointSize(std::max(1, int(font.pointSizeF() * factor)));
    else if (font.pixelSize() > 0)
        scaled.setPixelSize(std::max(1, int(font.pixelSize() * factor)));
    return scaled;
}

} // namespace limb

namespace {

QString geometryText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

LimbLabel::LimbLabel(const QString& picture)
{
    setPixmap(QPixmap(picture));
    setScaledContents(true);
}

void LimbLabel::paintEvent(QPaintEvent* event)
{
    logLine(QStringLiteral("paint"));
    QLabel::paintEvent(event);
    QPainter painter(this);
    drawOver(painter, rect());
}

LimbCircle::LimbCircle()
    : LimbLabel(QStringLiteral(":/new/icon/pics/circle.png"))
{
    logLine(QStringLiteral("Geometry=") + geometryText(geometry()));
}

void LimbCircle::drawOver(QPainter& painter, const QRect& area)
{
    const int left = area.left();
    const int top = area.top();
    const int w = area.width();
    const int h = area.height();
    painter.setPen(QPen(Qt::black, 2));
    // Crosshair through the centre; the S4 labels mark its ends as pointerEnd reads them: 0 right,
    // 90 bottom, 180 left, 270 top.
    painter.drawLine(left + w / 2, top, left + w / 2, top + h);
    painter.drawLine(left, top + h / 2, left + w, top + h / 2);

    painter.setFont(limb::scaledFont(painter.font(), 1.5));
    painter.setPen(Qt::blue);
    painter.drawText(QPoint(left + w / 2 + 5, top + 20), QStringLiteral("S4=270.0"));
    painter.drawText(QPoint(left + w - 60, top + h / 2 - 5), QStringLiteral("S4=0.0"));
    painter.drawText(QPoint(left + w / 2 + 5, top + h), QStringLiteral("S4=90.0"));
    painter.drawText(QPoint(left, top + h / 2 - 5), QStringLiteral("S4=180.0"));

    painter.setPen(QPen(Qt::red, 4));
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPoint centre(left + w / 2, top + h / 2);
    // The radius is half the width, so the pointer meets the rim only while the label stays
    // square.
    painter.drawLine(centre, limb::pointerEnd(centre, w / 2, angle()));
}

LimbRule::LimbRule()
    : LimbLabel(QStringLiteral(":/new/icon/pics/rule.png"))
{
}

void LimbRule::drawOver(QPainter& painter, const QRect& area)
{
    const int left = area.left();
    const int top = area.top();
    const int w = area.width();
    const int h = area.height();
    // Every pixel row is checked: multiples of 50 get a thick tick to a third of the width, other
    // multiples of 10 a thin one to a quarter, so h 500 gives 10 long and 40 short ticks.
    for (int i = 0; i < h; ++i) {
        if (i % 50 == 0) {
            painter.setPen(QPen(Qt::black, 2));
            painter.drawLine(left + 5, top + i, left + w / 3, top + i);
        } else if (i % 10 == 0) {
            painter.setPen(QPen(Qt::black, 1));
            painter.drawLine(left + 5, top + i, left + w / 4, top + i);
        }
    }
    const QFont base = limb::scaledFont(painter.font(), 1.4);
    // The fifth label, the current angle, grows again from the already enlarged base, to about 2.4
    // times the painter's font.
    const QFont middle = limb::scaledFont(base, 1.7);
    const std::array<int, 10> labels = limb::ruleLabels(angle());
    for (int j = 1; j <= 10; ++j) {
        painter.setFont(j == 5 ? middle : base);
        // Labels sit at j tenths of h-1: with h 500 they fall at rows 49, 99, ..., 499, so the
        // tenth lands on the bottom row.
        painter.drawText(QPoint(left + 30, top + (j * (h - 1)) / 10), QString::number(labels[size_t(j - 1)]));
    }
}

Limb::Limb(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::Limb)
{
    ui->setupUi(this);
    m_rule = new LimbRule;
    m_rule->setGeometry(0, 0, 200, 500);
    m_rule->setMinimumSize(200, 500);
    ui->horizontalLayout_2->addWidget(m_rule);
    m_circle = new LimbCircle;
    m_circle->setGeometry(0, 0, 200, 200);
    m_circle->setMinimumSize(200, 200);
    // Beside the tall ruler the row would stretch the dial into an ellipse
    // that its pointer no longer reaches.
    ui->horizontalLayout_2->addWidget(m_circle, 0, Qt::AlignVCenter);
    ui->lcdNumber->setDigitCount(3);
    QPalette palette = ui->lcdNumber->palette();
    palette.setBrush(QPalette::All, QPalette::WindowText, QBrush(Qt::darkGreen, Qt::SolidPattern));
    ui->lcdNumber->setPalette(palette);
}

Limb::~Limb()
{
    delete ui;
}

void Limb::setAngle(int angle)
{
    const auto stored = uint16_t(angle);
    m_circle->setAngle(stored);
    m_rule->setAngle(stored);
    ui->lcdNumber->display(angle);
    update();
    // The labels' setAngle only stores the value, so their repaints are asked for here.
    m_circle->update();
    m_rule->update();
}

void Limb::on_pushButton_zero_clicked()
{
    // The dialog zeroes nothing itself; the signal carries the request to whoever is connected.
    emit set_zero_limb();
}
