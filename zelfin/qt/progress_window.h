#pragma once
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zelfin {

// "更新中": the file being worked on, n of N, a bar and a cancel button.
// Only shows what it is told; closing it asks to cancel, as the button does.
class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget *parent = nullptr);

    // number of total files started, the latest one's name (UTF-8); done of
    // total written.
    void ShowProgress(int number, int total, int done, const QString &fileName);
    // After a cancel was asked for: the button stays pressed, the text says so.
    void ShowCancelling();

    QLabel *fileLabel = nullptr;       // objectName "FileLabel"
    QLabel *countLabel = nullptr;      // objectName "CountLabel"
    QProgressBar *bar = nullptr;       // objectName "ProgressBar"
    QPushButton *cancelButton = nullptr;  // objectName "CancelButton"

signals:
    void cancelRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
};

}  // namespace zelfin
