#include "zelfin/qt/progress_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelfin {

ProgressWindow::ProgressWindow(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("更新中"));
    setObjectName(QStringLiteral("ProgressWindow"));
    auto *layout = new QVBoxLayout(this);
    fileLabel = new QLabel(this);
    fileLabel->setObjectName(QStringLiteral("FileLabel"));
    fileLabel->setMinimumWidth(280);
    countLabel = new QLabel(this);
    countLabel->setObjectName(QStringLiteral("CountLabel"));
    bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("ProgressBar"));
    bar->setRange(0, 1);
    bar->setValue(0);
    cancelButton = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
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

void ProgressWindow::ShowProgress(int number, int total, int done, const QString &fileName) {
    // Elided, so a long name never widens the window.
    fileLabel->setText(fileLabel->fontMetrics().elidedText(fileName, Qt::ElideMiddle, fileLabel->width()));
    countLabel->setText(QStringLiteral("%1 / %2").arg(number).arg(total));
    bar->setRange(0, total);
    bar->setValue(done);
}

void ProgressWindow::ShowCancelling() {
    cancelButton->setEnabled(false);
    countLabel->setText(QStringLiteral("中止しています…"));
}

void ProgressWindow::closeEvent(QCloseEvent *event) {
    // The work cannot be left running behind a closed window: closing asks
    // for the cancel, and the window goes when the work has stopped.
    event->ignore();
    if (cancelButton->isEnabled()) {
        ShowCancelling();
        emit cancelRequested();
    }
}

}  // namespace zelfin
