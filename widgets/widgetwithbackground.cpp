/*
 * Caches a widget's static picture in a pixmap: drawCachedBackground rebuilds it, through the
 * subclass's paintBackgroundLayer, when the widget's size changed or invalidateBackground marked
 * it stale, then copies it onto the widget.
 */
#include "widgets/widgetwithbackground.h"

#include <QPainter>

WidgetWithBackground::WidgetWithBackground(QWidget* parent)
    : QWidget(parent)
    , m_pixmap(std::make_unique<QPixmap>(size()))
{
}

WidgetWithBackground::~WidgetWithBackground() = default;

void WidgetWithBackground::invalidateBackground()
{
    m_dirty = true;
    update();
}

void WidgetWithBackground::renderBackground()
{
    // A widget with no area has nothing to cache, and a painter on an empty
    // pixmap only complains.
    if (size().isEmpty() || m_pixmap->isNull())
        return;
    // Clearing to transparent keeps areas the layer leaves unpainted from showing earlier or
    // undefined pixels.
    m_pixmap->fill(QColor(0, 0, 0, 0));
    QPainter painter(m_pixmap.get());
    paintBackgroundLayer(painter);
}

void WidgetWithBackground::drawCachedBackground()
{
    if (size().isEmpty())
        return;
    if (m_pixmap->size() != size() || m_dirty) {
        m_pixmap = std::make_unique<QPixmap>(size());
        m_dirty = true;
        renderBackground();
        m_dirty = false;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, *m_pixmap);
}
