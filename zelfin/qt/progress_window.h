#pragma once
#include <QWidget>

#include "zelfin/engine/progress_relay.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace zelfin {

// "更新中": the file being worked on, n of N, a bar and a cancel button.
// Only shows what it is told; closing it asks to cancel, as the button does.
class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    // caption: "更新中" for the applier; the authoring tool's finishing has its own.
    explicit ProgressWindow(QWidget *parent = nullptr, const char *caption = progress_view::kCaption);

    // The latest file started; the count and the bar both tell the files
    // written.
    void ShowProgress(const progress_view::Shown &shown);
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
