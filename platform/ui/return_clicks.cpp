/*
 * One filter, owned by the window, is installed on each push button found at call time; buttons
 * added later get none.
 */
#include "platform/ui/return_clicks.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace platform {

namespace {

class ReturnClicks final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        auto *button = qobject_cast<QPushButton *>(watched);
        // A disabled or unfocused button lets the key pass on; otherwise the button is clicked and
        // returning true swallows the key.
        if (button == nullptr || !button->isEnabled() || !button->hasFocus()) return false;
        button->click();
        return true;
    }
};

}  // namespace

void ReturnClicksFocusedButtons(QWidget &window) {
    auto *filter = new ReturnClicks(&window);
    for (QPushButton *button : window.findChildren<QPushButton *>()) button->installEventFilter(filter);
}

}  // namespace platform
