#pragma once
#include <QStatusBar>

namespace platform {

class ElidedLine;

// A status bar with one permanent text (no panels). Unlike showMessage, the
// text is not wiped by menu hover tips. The text never widens the window: a
// text longer than the bar is cut with "…" (the whole text is its tool tip).
class SimpleStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit SimpleStatusBar(QWidget *parent = nullptr);
    void SetSimpleText(const QString &text);
    [[nodiscard]] QString SimpleText() const;

private:
    ElidedLine *line_ = nullptr;
};

}  // namespace platform
