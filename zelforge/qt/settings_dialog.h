#pragma once
#include <QDialog>

#include "platform/ui/dialogs.h"
#include "zelforge/core/authoring_log.h"
#include "zelforge/core/authoring_vars.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class UpDown;
}

namespace zelforge {

// The package settings dialog ("新規"). Its OK checks the settings and starts
// the package; what it accepted is kept in AuthoringVars from then on. log
// receives the package folder's line (the authoring window's log).
class TForm2 : public QDialog {
    Q_OBJECT
public:
    TForm2(AuthoringVars &vars, platform::Dialogs &dialogs, AuthoringLog &log, QWidget *parent = nullptr);

    // Runs the dialog modally; returns once it has closed, accepted or not.
    void FormCreate();

    void Button1Click();      // "参照(&B)"
    void Button2Click();      // "OK"
    void Button3Click();      // "ｷｬﾝｾﾙ"
    void ChkJpegSaveClick();
    void FormClose();

    // The controls, row by row; each widget's objectName is its designed
    // name (given after each).
    QLabel *distributionFileLabel = nullptr;       // Label1
    QLabel *distributionFileNote = nullptr;        // Label5
    QLineEdit *distributionFileEdit = nullptr;     // EdtExe
    QPushButton *browseButton = nullptr;           // Button1
    QLabel *qualityLabel = nullptr;                // Label2
    QLineEdit *qualityEdit = nullptr;              // EdtQuality
    platform::UpDown *qualityUpDown = nullptr;     // UpDown1
    QLabel *qualityRangeNote = nullptr;            // Label6
    QLabel *promptLabel = nullptr;                 // Label3
    QLineEdit *promptEdit = nullptr;               // EdtMessage
    QCheckBox *backupCheck = nullptr;              // ChkBackup
    QCheckBox *losslessCheck = nullptr;            // ChkLossless
    QCheckBox *jpegDifferenceCheck = nullptr;      // ChkJpegSave
    QLineEdit *differenceQualityEdit = nullptr;    // EdtQuality2
    platform::UpDown *differenceQualityUpDown = nullptr;  // UpDown2
    QLabel *differenceQualityRangeNote = nullptr;  // Label4
    QPushButton *okButton = nullptr;               // Button2
    QPushButton *cancelButton = nullptr;           // Button3

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

public slots:
    // No button is the dialog's cancel button: Esc does not close it.
    void reject() override;

private:
    void BuildDesign();

    AuthoringVars &vars_;
    platform::Dialogs &dialogs_;
    AuthoringLog &log_;
};

}  // namespace zelforge
