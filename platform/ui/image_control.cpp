/*
 * Paints the holder's bitmap and sizes itself to the picture times scale_, which PictureChanged
 * recomputes from the fit area. Presses are mapped back from widget to picture pixel coordinates.
 */
#include "platform/ui/image_control.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace platform {

ImageControl::ImageControl(QWidget *parent) : QWidget(parent) {
    // At construction there is no fit area, so the widget takes the holder's own size.
    resize(holder_.Width(), holder_.Height());
}

void ImageControl::PictureChanged() {
    const int w = holder_.Width(), h = holder_.Height();
    scale_ = 1.0;
    if (fitArea_ != nullptr && holder_.HasPicture() && w > 0 && h > 0) {
        const double across = static_cast<double>(fitArea_->width()) / w;
        const double down = static_cast<double>(fitArea_->height()) / h;
        // For example, an 800×600 picture in a 400×400 area gives 0.5 across and about 0.667 down,
        // so the scale is 0.5 and the widget becomes 400×300. The scale never goes above 1 or
        // below 0.01.
        scale_ = std::clamp(std::min(across, down), 0.01, 1.0);
    }
    // Each side is kept at least 1 pixel, so even a heavily scaled picture leaves the widget a
    // size.
    const auto shown = [this](int extent) { return std::max(1, static_cast<int>(std::lround(extent * scale_))); };
    resize(shown(w), shown(h));
    update();
}

void ImageControl::FitTo(const QWidget *area) {
    fitArea_ = area;
    PictureChanged();
}

void ImageControl::paintEvent(QPaintEvent *) {
    const NvBitmap *bitmap = holder_.Picture();
    if (bitmap == nullptr) return;
    // 0x00RRGGBB words are QImage::Format_RGB32 as stored; no copy needed.
    const QImage view(reinterpret_cast<const uchar *>(bitmap->pixels), bitmap->width, bitmap->height,
                      static_cast<qsizetype>(bitmap->width) * 4, QImage::Format_RGB32);
    QPainter painter(this);
    // At scale 1 the image is drawn at its own size with no smoothing.
    if (scale_ == 1.0) {
        painter.drawImage(0, 0, view);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), view);
}

void ImageControl::mousePressEvent(QMouseEvent *event) {
    const QPointF p = event->position();
    if (scale_ == 1.0) {
        const QPoint at = p.toPoint();
        emit mousePressed(event->button(), at.x(), at.y());
        return;
    }
    // The picture pixel under the pointer, inside the picture.
    const auto pixel = [this](double at, int extent) {
        // At scale 0.5, a press at x 399.5 gives floor(799) = 799. Presses on the last widget
        // pixel are clamped to extent − 1.
        return std::clamp(static_cast<int>(std::floor(at / scale_)), 0, std::max(0, extent - 1));
    };
    emit mousePressed(event->button(), pixel(p.x(), holder_.Width()), pixel(p.y(), holder_.Height()));
}

}  // namespace platform
