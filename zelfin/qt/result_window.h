#pragma once
#include <QWidget>

#include "zelfin/engine/failure.h"

class QLabel;
class QPushButton;

namespace zelfin {

// The applier's only lasting window: it shows the outcome of a run until OK.
// Built before the run, hidden, so that the folder prompt has an owner.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);

    // Success: caption "完了", the designed text and under it what was
    // updated and how to undo; otherwise the caption stays "ｴﾗｰ" and the
    // label shows the failure's text. The window grows to fit (LayoutFor).
    void ShowOutcome(const FailureReport &report);

    QLabel *label = nullptr;          // objectName "Label1"
    QPushButton *okButton = nullptr;  // objectName "Button1"

    void Button1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildControls();
};

}  // namespace zelfin
