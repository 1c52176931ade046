/*
 * Builds and runs the modal package-settings dialog: a fixed-size form whose controls sit at
 * absolute pixel positions, two up/down boxes tied to the quality edits, a fixed tab order and
 * designed object names. FormCreate clears AuthoringVars::SettingsAccepted and runs exec. OK
 * checks the fields through CheckSettings, starts the package with StartPackage and only then sets
 * SettingsAccepted and closes. Every close, by OK, Cancel or the window's close box, goes through
 * closeEvent, which marks TerminateRequested when nothing was accepted and ends exec with Accepted
 * or Rejected to match.
 */
#include "zelforge/qt/settings_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/return_clicks.h"
#include "platform/ui/up_down.h"
#include "platform/ui/window_placement.h"
#include "zelforge/core/settings_check.h"
#include "zelforge/core/start_package.h"
#include "zelforge/core/texts.h"

namespace zelforge {

namespace {

QFont DesignFont(int pixelHeight) {
    // The designed face; where it is not installed the font configuration
    // picks a Japanese face in its place.
    QFont font(QString::fromUtf8(texts::kDesignFontFace));
    font.setPixelSize(pixelHeight);
    return font;
}

// Moves the label to its designed top-left corner and sizes it to its text, so no width has to be
// given.
QLabel *MakeLabel(QWidget *parent, const char *text, int left, int top) {
    auto *label = new QLabel(QString::fromUtf8(text), parent);
    label->move(left, top);
    label->adjustSize();
    return label;
}

// The smaller 11-pixel font changes the text's extent, so the label is sized again after setFont;
// its text colour is forced to black through its palette.
QLabel *MakeNoteLabel(QWidget *parent, const char *text, int left, int top) {
    QLabel *label = MakeLabel(parent, text, left, top);
    label->setFont(DesignFont(11));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->adjustSize();
    return label;
}

QPushButton *MakeButton(QWidget *parent, const char *text, const QRect &geometry) {
    auto *button = new QPushButton(QString::fromUtf8(text), parent);
    button->setGeometry(geometry);
    // Enter must not press a button: the dialog has no default button.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// QString::toStdString yields UTF-8, which is how every field except the distribution file reaches
// the settings check.
std::string Utf8(const QLineEdit *edit) { return edit->text().toStdString(); }

}  // namespace

TForm2::TForm2(AuthoringVars &vars, platform::Dialogs &dialogs, AuthoringLog &log, QWidget *parent)
    : QDialog(parent), vars_(vars), dialogs_(dialogs), log_(log) {
    BuildDesign();
    // Runs after BuildDesign, so every button already exists as a child of the dialog when it is
    // applied.
    platform::ReturnClicksFocusedButtons(*this);
}

void TForm2::BuildDesign() {
    setWindowTitle(QString::fromUtf8(texts::kSettingsCaption));
    setFont(DesignFont(12));
    // No layout manager moves the controls: the fixed size and the absolute geometries below are
    // the whole layout, so a new control needs its own coordinates inside 461 by 202.
    setFixedSize(461, 202);

    distributionFileLabel = MakeLabel(this, texts::kDistributionFileLabel, 9, 18);
    distributionFileNote = MakeNoteLabel(this, texts::kDistributionFileNote, 11, 32);
    distributionFileEdit = new QLineEdit(this);
    distributionFileEdit->setGeometry(112, 16, 281, 20);
    browseButton = MakeButton(this, texts::kBrowseCaption, QRect(398, 16, 49, 21));

    qualityLabel = MakeLabel(this, texts::kQualityLabel, 10, 52);
    qualityEdit = new QLineEdit(QString::number(texts::kDefaultPackageQuality), this);
    qualityEdit->setGeometry(112, 48, 41, 20);
    qualityUpDown = new platform::UpDown(this);
    qualityUpDown->setGeometry(153, 48, 15, 20);
    qualityRangeNote = MakeNoteLabel(this, texts::kQualityRangeNote, 173, 52);

    promptLabel = MakeLabel(this, texts::kPromptLabel, 15, 83);
    promptEdit = new QLineEdit(QString::fromUtf8(texts::kDefaultFolderPrompt), this);
    promptEdit->setGeometry(112, 80, 281, 20);

    backupCheck = new QCheckBox(QString::fromUtf8(texts::kBackupCaption), this);
    backupCheck->setGeometry(112, 112, 145, 17);
    backupCheck->setChecked(true);
    // Below the other boxes, left of the buttons.
    losslessCheck = new QCheckBox(QString::fromUtf8(texts::kLosslessCaption), this);
    losslessCheck->setGeometry(112, 156, 145, 17);
    // On unless the author asks for the whole re-encode: a patched picture
    // keeps every block outside the rectangles.
    losslessCheck->setChecked(true);
    losslessCheck->setToolTip(QString::fromUtf8(texts::kLosslessTip));
    jpegDifferenceCheck = new QCheckBox(QString::fromUtf8(texts::kJpegDifferenceCaption), this);
    jpegDifferenceCheck->setToolTip(QString::fromUtf8(texts::kJpegDifferenceTip));
    jpegDifferenceCheck->setGeometry(112, 134, 153, 17);
    differenceQualityEdit = new QLineEdit(QString::number(texts::kDefaultPackageQuality), this);
    differenceQualityEdit->setGeometry(268, 132, 30, 20);
    // Starts disabled to match the unchecked difference box; ChkJpegSaveClick enables it, together
    // with its up/down box, once the box is ticked.
    differenceQualityEdit->setEnabled(false);
    differenceQualityUpDown = new platform::UpDown(this);
    differenceQualityUpDown->setGeometry(298, 132, 15, 20);
    differenceQualityUpDown->setEnabled(false);
    differenceQualityRangeNote = MakeNoteLabel(this, texts::kQualityRangeNote, 317, 136);

    okButton = MakeButton(this, texts::kOkCaption, QRect(280, 168, 75, 25));
    cancelButton = MakeButton(this, texts::kCancelCaption, QRect(366, 168, 75, 25));

    // Both up/down boxes take the range 1 to 100 and start at the default quality, and
    // SetAssociate ties each one to its edit. Tab-only focus keeps a click on the arrows from
    // pulling focus away from the edit.
    for (auto [upDown, edit] :
         {std::pair{qualityUpDown, qualityEdit}, std::pair{differenceQualityUpDown, differenceQualityEdit}}) {
        upDown->SetRange(1, 100);
        upDown->SetPosition(texts::kDefaultPackageQuality);
        upDown->SetAssociate(edit);
        upDown->setFocusPolicy(Qt::TabFocus);
    }

    // The designed tab order: EdtExe 0, EdtQuality 1, EdtMessage 2, Button1 3,
    // Button2 4, ChkBackup 5, Button3 6, UpDown1 7, ChkJpegSave 8,
    // EdtQuality2 9, UpDown2 10; the lossless box comes right after the
    // backup box.
    const QList<QWidget *> tabOrder{distributionFileEdit,  qualityEdit,   promptEdit,
                                    browseButton,          okButton,      backupCheck,
                                    losslessCheck,         cancelButton,  qualityUpDown,
                                    jpegDifferenceCheck,   differenceQualityEdit, differenceQualityUpDown};
    // Chains each widget to the next one: the twelve widgets listed take eleven setTabOrder calls,
    // from the distribution file edit through to the difference up/down box.
    for (qsizetype i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // The designed control names, by which tests and readers find the controls.
    for (const auto &[control, name] : std::initializer_list<std::pair<QObject *, const char *>>{
             {distributionFileLabel, "Label1"},
             {distributionFileNote, "Label5"},
             {distributionFileEdit, "EdtExe"},
             {browseButton, "Button1"},
             {qualityLabel, "Label2"},
             {qualityEdit, "EdtQuality"},
             {qualityUpDown, "UpDown1"},
             {qualityRangeNote, "Label6"},
             {promptLabel, "Label3"},
             {promptEdit, "EdtMessage"},
             {backupCheck, "ChkBackup"},
             {losslessCheck, "ChkLossless"},
             {jpegDifferenceCheck, "ChkJpegSave"},
             {differenceQualityEdit, "EdtQuality2"},
             {differenceQualityUpDown, "UpDown2"},
             {differenceQualityRangeNote, "Label4"},
             {okButton, "Button2"},
             {cancelButton, "Button3"},
         })
        control->setObjectName(QLatin1String(name));

    connect(browseButton, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(okButton, &QPushButton::clicked, this, &TForm2::Button2Click);
    connect(cancelButton, &QPushButton::clicked, this, &TForm2::Button3Click);
    // toggled also fires when the box is changed from code, not only on a click; the handler reads
    // isChecked itself, so it gives the same result either way.
    connect(jpegDifferenceCheck, &QCheckBox::toggled, this, &TForm2::ChkJpegSaveClick);
}

void TForm2::FormCreate() {
    // Cleared before exec, so any close that no successful OK came before makes FormClose request
    // termination.
    vars_.SettingsAccepted = false;
    // Blocks in its own event loop until closeEvent calls done.
    exec();
}

void TForm2::Button1Click() {
    platform::SaveDialogRequest request;
    request.title = QString::fromUtf8(texts::kSaveDialogTitle);
    request.filter = QString::fromUtf8(texts::kSaveDialogFilter);
    request.defaultSuffix = QStringLiteral("exe");
    request.initialPath = distributionFileEdit->text();
    request.confirmOverwrite = true;
    // An empty result means the save dialog was cancelled, and the edit keeps its text. Overwrite
    // confirmation is asked for, so choosing an existing file has to be confirmed first.
    const QString chosen = dialogs_.SaveFileName(this, request);
    if (!chosen.isEmpty()) distributionFileEdit->setText(chosen);
}

void TForm2::ChkJpegSaveClick() {
    const bool on = jpegDifferenceCheck->isChecked();
    differenceQualityEdit->setEnabled(on);
    differenceQualityUpDown->setEnabled(on);
}

void TForm2::Button2Click() {
    SettingsInput input;
    // QFile::encodeName turns the path into bytes in the file system's encoding, unlike the other
    // fields, which are passed as UTF-8.
    input.distributionFile = QFile::encodeName(distributionFileEdit->text()).toStdString();
    input.quality = Utf8(qualityEdit);
    input.quality2 = Utf8(differenceQualityEdit);
    input.prompt = Utf8(promptEdit);
    input.backup = backupCheck->isChecked();
    input.lossless = losslessCheck->isChecked();
    input.jpegSave = jpegDifferenceCheck->isChecked();

    const SettingsCheck check = CheckSettings(input);
    // On any verdict other than Accepted, the message matched to that verdict is shown and the
    // dialog stays open for correction; nothing is started.
    if (check.verdict != SettingsVerdict::Accepted) {
        const MessageSpec message = SettingsMessage(check.verdict);
        dialogs_.MessageBox(this, QString::fromUtf8(message.text), QString::fromUtf8(texts::kErrorCaption),
                            message.flags);
        return;
    }
    // The file list has made the folder it shows the current one.
    const std::string currentFolder = QFile::encodeName(QDir::currentPath()).toStdString();
    // The current folder is read when OK is pressed. If the package cannot be started, the message
    // shows the distribution file's path followed by the cannot-create suffix, and the dialog
    // stays open.
    if (StartPackage(check.settings, vars_, log_, currentFolder) != StartResult::Started) {
        dialogs_.MessageBox(this, distributionFileEdit->text() + QString::fromUtf8(texts::kCannotCreateSuffix),
                            QString::fromUtf8(texts::kErrorCaption), platform::kMbOkStop);
        return;
    }
    // Must be set before close(), because close runs closeEvent at once: FormClose then sees the
    // settings as accepted and leaves TerminateRequested alone, and exec returns Accepted.
    vars_.SettingsAccepted = true;
    close();
}

// SettingsAccepted is still false here, so the resulting closeEvent sets TerminateRequested and
// ends exec as Rejected; RunZelforge then returns without showing the authoring window.
void TForm2::Button3Click() { close(); }

void TForm2::FormClose() {
    if (!vars_.SettingsAccepted) vars_.TerminateRequested = true;
}

void TForm2::closeEvent(QCloseEvent *event) {
    FormClose();
    event->accept();
    // The result comes from done rather than reject, because reject does nothing in this dialog.
    // done hides the dialog and ends exec with the result that matches SettingsAccepted.
    QDialog::done(vars_.SettingsAccepted ? QDialog::Accepted : QDialog::Rejected);
}

void TForm2::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Centred after the base handler has shown the window, so the dialog's fixed size is already
    // in place.
    platform::CentreOnScreen(*this);
}

// Esc reaches the dialog through reject, so leaving it empty keeps Esc from ending exec; only
// closeEvent ends the dialog.
void TForm2::reject() {}

}  // namespace zelforge
