#pragma once
#include <QWidget>

#include "platform/picture_holder.h"

namespace platform {

// An image control with AutoSize: it shows its holder's picture unscaled at
// the top left and takes the holder's size whenever the picture changes. Set
// to fit an area, it shows a picture larger than the area scaled down to
// fit it whole; presses still report picture pixels.
class ImageControl : public QWidget {
    Q_OBJECT
public:
    explicit ImageControl(QWidget *parent = nullptr);

    [[nodiscard]] PictureHolder &Holder() { return holder_; }
    [[nodiscard]] const PictureHolder &Holder() const { return holder_; }

    // Call after changing the holder, or after the fitted area changed size:
    // resizes the widget to the holder's size (times the scale) and repaints.
    void PictureChanged();

    // The area a picture is to fit in whole (scaled down, never up); null
    // for the unscaled picture, the default.
    void FitTo(const QWidget *area);
    [[nodiscard]] bool Fitting() const { return fitArea_ != nullptr; }
    // The scale the picture is shown at: 1 unscaled, below 1 fitted.
    [[nodiscard]] double Scale() const { return scale_; }

signals:
    void mousePressed(Qt::MouseButton button, int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    PictureHolder holder_;
    const QWidget *fitArea_ = nullptr;
    double scale_ = 1.0;
};

}  // namespace platform
