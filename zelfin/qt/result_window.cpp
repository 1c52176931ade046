/*
 * Builds the applier's fixed-size result dialog from the result_view constants: a label and a
 * default OK button that closes it. The window starts with the error caption and the initial text.
 * ShowOutcome changes the caption only on success, sets the report's text, then resizes the window
 * and moves the button to the layout LayoutFor derives from the label's fitted size. Every time it
 * is shown, it centres itself on the primary screen's work area.
 */
#include "zelfin/qt/result_window.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "zelfin/engine/result_view.h"

namespace zelfin {

namespace {

QFont WindowFont() {
    // The designed face first; the installed Japanese gothic stands in for it.
    QFont font;
    // Families are tried in order, so the two fallback faces are used only where the designed face
    // is absent.
    font.setFamilies({QString::fromUtf8(result_view::kFontFace), QStringLiteral("IPAexGothic"),
                      QStringLiteral("VL PGothic")});
    font.setPixelSize(result_view::kFontPixels);
    return font;
}

}  // namespace

TForm1::TForm1(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    BuildControls();
}

void TForm1::BuildControls() {
    setWindowTitle(QString::fromUtf8(result_view::kErrorCaption));
    setFont(WindowFont());
    setFixedSize(result_view::kClientWidth, result_view::kClientHeight);

    label = new QLabel(QString::fromUtf8(result_view::kInitialText), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->move(result_view::kTextLeft, result_view::kTextTop);
    label->adjustSize();

    okButton = new QPushButton(QString::fromUtf8(result_view::kButtonText), this);
    okButton->setObjectName(QStringLiteral("Button1"));
    okButton->setGeometry(result_view::kButtonLeft, result_view::kButtonTop, result_view::kButtonWidth,
                          result_view::kButtonHeight);
    okButton->setDefault(true);
    okButton->setFocus();
    connect(okButton, &QPushButton::clicked, this, &TForm1::Button1Click);
}

void TForm1::ShowOutcome(const FailureReport &report) {
    if (report.failure == Failure::None) setWindowTitle(QString::fromUtf8(result_view::kDoneCaption));
    label->setText(QString::fromStdString(WindowText(report)));
    // The label is refitted before LayoutFor, so the layout is measured from the new text and not
    // from the initial one.
    label->adjustSize();
    const result_view::Layout layout = result_view::LayoutFor(label->width(), label->height());
    setFixedSize(layout.clientWidth, layout.clientHeight);
    okButton->move(layout.buttonLeft, layout.buttonTop);
}

void TForm1::Button1Click() { close(); }

void TForm1::showEvent(QShowEvent *event) {
    if (const QScreen *screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The window is centred using its current size, so it must be resized before it is shown.
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    QWidget::showEvent(event);
}

}  // namespace zelfin
