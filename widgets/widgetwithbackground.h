#pragma once
// A widget whose static picture is drawn once into a cached pixmap and only
// copied at each paint; a subclass paints the picture in
// paintBackgroundLayer() and calls invalidateBackground() when it changes.

#include <QPixmap>
#include <QWidget>
#include <memory>

class QPainter;

class WidgetWithBackground : public QWidget {
    Q_OBJECT
public:
    explicit WidgetWithBackground(QWidget* parent = nullptr);
    ~WidgetWithBackground() override;

    // Marks the cached picture stale and schedules a repaint.
    void invalidateBackground();
    bool backgroundDirty() const { return m_dirty; }

protected:
    // Paints the static picture into the cache with a painter opened on it.
    virtual void paintBackgroundLayer(QPainter& painter) = 0;

    // Repaints the cache into the pixmap as it stands.
    void renderBackground();
    // For paintEvent: brings the cache up to date (new size or stale picture)
    // and copies it onto the widget.
    void drawCachedBackground();

private:
    std::unique_ptr<QPixmap> m_pixmap;
    bool m_dirty = false;
};
