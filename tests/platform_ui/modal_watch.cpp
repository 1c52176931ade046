#include "tests/platform_ui/modal_watch.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <memory>

namespace uitest {

void WhenModal(const std::function<bool(QWidget *)> &act, int timeoutMs) {
    auto *timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, act, timeoutMs] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            // Stopped first: the action may itself run a nested modal loop.
            timer->stop();
            if (act(modal)) {
                timer->deleteLater();
                return;
            }
            timer->start();
        }
        if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            // Bounded: a window that refuses to close must not hang the run.
            for (int tries = 0; tries < 10; ++tries) {
                QWidget *stuck = QApplication::activeModalWidget();
                if (stuck == nullptr) break;
                if (auto *dialog = qobject_cast<QDialog *>(stuck))
                    dialog->done(QDialog::Rejected);
                else
                    stuck->close();
            }
        }
    });
    timer->start();
}

}  // namespace uitest
