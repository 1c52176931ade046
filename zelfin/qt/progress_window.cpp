/*
 * Builds a dialog holding the file name, a count line, a progress bar and a cancel button, and
 * turns both the button and the close box into the one cancelRequested signal. ShowProgress is fed
 * a snapshot on each refresh; ShowCancelling disables the button and shows the cancelling text.
 * Since a disabled button no longer clicks and the close box emits only while the button is
 * enabled, the request is emitted at most once.
 */
#include "zelfin/qt/progress_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zelfin {

ProgressWindow::ProgressWindow(QWidget *parent, const char *caption)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QString::fromUtf8(caption));
    setObjectName(QStringLiteral("ProgressWindow"));
    auto *layout = new QVBoxLayout(this);
    fileLabel = new QLabel(this);
    fileLabel->setObjectName(QStringLiteral("FileLabel"));
    fileLabel->setMinimumWidth(280);
    countLabel = new QLabel(this);
    countLabel->setObjectName(QStringLiteral("CountLabel"));
    bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("ProgressBar"));
    // A 0..1 range at 0 shows an empty bar until the first snapshot, not Qt's busy indicator for
    // 0..0.
    bar->setRange(0, 1);
    bar->setValue(0);
    cancelButton = new QPushButton(QString::fromUtf8(progress_view::kCancelButton), this);
    cancelButton->setObjectName(QStringLiteral("CancelButton"));
    layout->addWidget(fileLabel);
    layout->addWidget(countLabel);
    layout->addWidget(bar);
    layout->addWidget(cancelButton, 0, Qt::AlignRight);
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        ShowCancelling();
        emit cancelRequested();
    });
}

void ProgressWindow::ShowProgress(const progress_view::Shown &shown) {
    // Elided, so a long name never widens the window.
    const QString name = QString::fromStdString(shown.fileName);
    fileLabel->setText(fileLabel->fontMetrics().elidedText(name, Qt::ElideMiddle, fileLabel->width()));
    countLabel->setText(QString::fromStdString(shown.CountText()));
    // A total of 0 still gives a 0..1 range, so the bar never turns into a busy indicator.
    bar->setRange(0, std::max(1, shown.total));
    bar->setValue(shown.done);
}

void ProgressWindow::ShowCancelling() {
    cancelButton->setEnabled(false);
    countLabel->setText(QString::fromUtf8(progress_view::kCancelling));
}

void ProgressWindow::closeEvent(QCloseEvent *event) {
    // The work cannot be left running behind a closed window: closing asks
    // for the cancel, and the window goes when the work has stopped.
    event->ignore();
    // A second close while cancelling asks nothing more.
    if (cancelButton->isEnabled()) {
        ShowCancelling();
        emit cancelRequested();
    }
}

}  // namespace zelfin
