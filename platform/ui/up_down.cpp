/*
 * Two auto-repeating tool buttons split the widget into halves, and each calls Step. Up and Down
 * reach Step too, either through a filter on the associated edit or through the widget's own key
 * handler. Focus changes re-place the buttons to leave a one-pixel rim, which paintEvent fills
 * with the style's focus frame.
 */
#include "platform/ui/up_down.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolButton>
#include <algorithm>

#include "platform/int_text.h"

namespace platform {

UpDown::UpDown(QWidget *parent) : QWidget(parent) {
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {up_, down_}) {
        b->setAutoRepeat(true);
        // NoFocus keeps the keyboard on the edit or on this control when a button is clicked.
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(up_, &QToolButton::clicked, this, [this] { Step(+1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

void UpDown::SetAssociate(QLineEdit *edit) {
    // Only one edit is filtered at a time; the old one stops sending its keys here.
    if (associate_ != nullptr) associate_->removeEventFilter(this);
    associate_ = edit;
    if (associate_ != nullptr) associate_->installEventFilter(this);
}

void UpDown::SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    // A maximum below the minimum collapses onto it: SetRange(5, 2) gives [5, 5].
    maximum_ = std::max(minimum, maximum);
    position_ = std::clamp(position_, minimum_, maximum_);
}

void UpDown::SetPosition(int position) { position_ = std::clamp(position, minimum_, maximum_); }

void UpDown::Step(int delta) {
    if (!isEnabled()) return;
    if (associate_ != nullptr) {
        // A number in the edit replaces position_ first, clamped: with range [0, 10], position 3
        // and "42" in the edit, a +1 step gives 10, not 4.
        if (auto typed = TryStrToInt(associate_->text().toStdString())) SetPosition(*typed);
    }
    SetPosition(position_ + delta);
    if (associate_ != nullptr) associate_->setText(QString::fromStdString(IntToStr(position_)));
}

void UpDown::changeEvent(QEvent *event) {
    if (event->type() == QEvent::EnabledChange) {
        // The buttons follow the control's enabled state, while Step itself refuses to move while
        // the control is disabled.
        up_->setEnabled(isEnabled());
        down_->setEnabled(isEnabled());
    }
    QWidget::changeEvent(event);
}

int UpDown::StepOfKey(int key) {
    switch (key) {
    case Qt::Key_Up: return +1;
    case Qt::Key_Down: return -1;
    default: return 0;
    }
}

bool UpDown::eventFilter(QObject *watched, QEvent *event) {
    if (watched == associate_ && event->type() == QEvent::KeyPress) {
        if (const int delta = StepOfKey(static_cast<QKeyEvent *>(event)->key())) {
            Step(delta);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UpDown::keyPressEvent(QKeyEvent *event) {
    // The same step as a click on the matching half.
    if (const int delta = StepOfKey(event->key())) {
        Step(delta);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void UpDown::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    PlaceButtons();
    update();
}

void UpDown::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    PlaceButtons();
    update();
}

void UpDown::paintEvent(QPaintEvent *) {
    if (!hasFocus()) return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void UpDown::resizeEvent(QResizeEvent *) { PlaceButtons(); }

void UpDown::PlaceButtons() {
    // Without focus, a 31-pixel-high control gives the upper half 15 pixels and the lower half 16.
    const int rim = hasFocus() ? 1 : 0;
    const QRect area = rect().adjusted(rim, rim, -rim, -rim);
    const int half = area.height() / 2;
    up_->setGeometry(area.left(), area.top(), area.width(), half);
    down_->setGeometry(area.left(), area.top() + half, area.width(), area.height() - half);
}

}  // namespace platform
