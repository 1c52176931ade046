#pragma once
#include <QString>
#include <QWidget>

namespace platform {

// One line of text that never asks for more width than it is given: what
// does not fit ends in "…", and the whole text is the tool tip then. Its
// width hint is the text's, its minimum width zero, so a window holding it
// keeps whatever width it has.
class ElidedLine : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLine(QWidget *parent = nullptr);

    void SetText(const QString &text);
    [[nodiscard]] QString Text() const { return text_; }
    // What is drawn at the current width.
    [[nodiscard]] QString ShownText() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void UpdateToolTip();

    QString text_;
};

}  // namespace platform
