/*
 * Draws one line of text cut to the widget's contents width. The tool tip is recomputed whenever
 * the text, the size or the font changes, since each of these can change what fits.
 */
#include "platform/ui/elided_line.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace platform {

ElidedLine::ElidedLine(QWidget *parent) : QWidget(parent) {
    // An ignored horizontal policy lets a layout give the widget any width, whatever its hint
    // says.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLine::SetText(const QString &text) {
    // Unchanged text returns early and asks for no new layout or repaint.
    if (text == text_) return;
    text_ = text;
    UpdateToolTip();
    updateGeometry();
    update();
}

QString ElidedLine::ShownText() const {
    return fontMetrics().elidedText(text_, Qt::ElideRight, contentsRect().width());
}

QSize ElidedLine::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(text_), metrics.height()};
}

QSize ElidedLine::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void ElidedLine::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(),
                          ShownText(), foregroundRole());
}

void ElidedLine::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    UpdateToolTip();
}

void ElidedLine::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange) {
        UpdateToolTip();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

// The tool tip stays empty while the whole text fits, and holds the full text once it is cut.
void ElidedLine::UpdateToolTip() { setToolTip(ShownText() == text_ ? QString() : text_); }

}  // namespace platform
