#include "zelfin/qt/result_window.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace zelfin {

namespace {

constexpr int kClientWidth = 209;
constexpr int kClientHeight = 88;
constexpr int kMargin = 16;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

QFont WindowFont() {
    // The designed face first; the installed Japanese gothic stands in for it.
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAexGothic"), QStringLiteral("VL PGothic")});
    font.setPixelSize(12);
    return font;
}

}  // namespace

TForm1::TForm1(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    BuildControls();
}

void TForm1::BuildControls() {
    setWindowTitle(QStringLiteral("ｴﾗｰ"));
    setFont(WindowFont());
    setFixedSize(kClientWidth, kClientHeight);

    label = new QLabel(QStringLiteral("更新しました。"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->move(kMargin, kMargin);
    label->adjustSize();

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("Button1"));
    okButton->setGeometry(120, 48, kButtonWidth, kButtonHeight);
    okButton->setDefault(true);
    okButton->setFocus();
    connect(okButton, &QPushButton::clicked, this, &TForm1::Button1Click);
}

void TForm1::ShowOutcome(const FailureReport &report) {
    if (report.failure == Failure::None) {
        setWindowTitle(QStringLiteral("完了"));
        return;
    }
    label->setText(QString::fromStdString(WindowText(report)));
    label->adjustSize();
    // The texts of the designed window fit it; a longer one (a second line,
    // a file name) widens and deepens it rather than being cut, with OK kept
    // at the same distance from the bottom right corner.
    const int width = std::max(kClientWidth, label->width() + 2 * kMargin);
    const int height = std::max(kClientHeight, label->y() + label->height() + 8 + kButtonHeight + 15);
    setFixedSize(width, height);
    okButton->move(width - (kClientWidth - 120), height - (kClientHeight - 48));
}

void TForm1::Button1Click() { close(); }

void TForm1::showEvent(QShowEvent *event) {
    if (const QScreen *screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    QWidget::showEvent(event);
}

}  // namespace zelfin
