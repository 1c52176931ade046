/*
 * Builds and runs the modal package-settings dialog, with its controls at fixed pixel positions,
 * two up/down boxes driving the quality edits and a fixed tab order. FormCreate clears
 * SettingsAccepted and runs exec. OK checks the fields, starts the package and only then marks the
 * settings accepted and closes. Every close goes through closeEvent, which requests termination
 * when nothing was accepted and ends exec with the matching result.
 */
#include "settings_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/up_down.h"
#include "platform/ui/window_placement.h"
#include "settings_check.h"
#include "start_package.h"
#include "texts.h"

namespace zelforge {

namespace {

// The starting text of both quality edits and the starting position of both up/down boxes; it lies
// inside their range of 1 to 100.
constexpr int kDefaultQuality = 94;

QFont DesignFont(int pixelHeight) {
    // The designed face; where it is not installed the font configuration
    // picks a Japanese face in its place.
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPixelSize(pixelHeight);
    return font;
}

QLabel *MakeLabel(QWidget *parent, const char *text, int left, int top) {
    auto *label = new QLabel(QString::fromUtf8(text), parent);
    label->move(left, top);
    label->adjustSize();
    return label;
}

// The 11-pixel font changes the text's extent, so the label is sized again after setFont; its text
// is forced to black through its palette.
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

// toStdString yields UTF-8, which is how the quality and prompt fields reach the settings check.
std::string Utf8(const QLineEdit *edit) { return edit->text().toStdString(); }

}  // namespace

TForm2::TForm2(AuthoringVars &vars, platform::Dialogs &dialogs, AuthoringLog &log, QWidget *parent)
    : QDialog(parent), vars_(vars), dialogs_(dialogs), log_(log) {
    BuildDesign();
}

void TForm2::BuildDesign() {
    setWindowTitle(QStringLiteral("新規"));
    setFont(DesignFont(12));
    // No layout manager is used: this size and the absolute geometries below are the whole layout.
    setFixedSize(461, 202);

    Label1 = MakeLabel(this, "作成する配布ﾌｧｲﾙ", 9, 18);
    Label5 = MakeNoteLabel(this, "(ﾌﾙﾊﾟｽのEXEﾌｧｲﾙ)", 11, 32);
    EdtExe = new QLineEdit(this);
    EdtExe->setGeometry(112, 16, 281, 20);
    Button1 = MakeButton(this, "参照(&B)", QRect(398, 16, 49, 21));

    Label2 = MakeLabel(this, "JPEG品質", 10, 52);
    EdtQuality = new QLineEdit(QString::number(kDefaultQuality), this);
    EdtQuality->setGeometry(112, 48, 41, 20);
    UpDown1 = new platform::UpDown(this);
    UpDown1->setGeometry(153, 48, 15, 20);
    Label6 = MakeNoteLabel(this, "(低 1～100 高)", 173, 52);

    Label3 = MakeLabel(this, "ﾌｫﾙﾀﾞ指定の文", 15, 83);
    EdtMessage = new QLineEdit(QStringLiteral("更新するJPEGのフォルダを指定してください。"), this);
    EdtMessage->setGeometry(112, 80, 281, 20);

    ChkBackup = new QCheckBox(QStringLiteral("更新時ﾊﾞｯｸｱｯﾌﾟを作成"), this);
    ChkBackup->setGeometry(112, 112, 145, 17);
    ChkBackup->setChecked(true);
    ChkJpegSave = new QCheckBox(QStringLiteral("差分をJPEGで作成　品質"), this);
    ChkJpegSave->setGeometry(112, 134, 153, 17);
    EdtQuality2 = new QLineEdit(QString::number(kDefaultQuality), this);
    EdtQuality2->setGeometry(268, 132, 30, 20);
    // Starts disabled to match the unchecked difference box; ChkJpegSaveClick enables it together
    // with UpDown2.
    EdtQuality2->setEnabled(false);
    UpDown2 = new platform::UpDown(this);
    UpDown2->setGeometry(298, 132, 15, 20);
    UpDown2->setEnabled(false);
    Label4 = MakeNoteLabel(this, "(低 1～100 高)", 317, 136);

    Button2 = MakeButton(this, "OK", QRect(280, 168, 75, 25));
    Button3 = MakeButton(this, "ｷｬﾝｾﾙ", QRect(366, 168, 75, 25));

    // SetAssociate ties each up/down box to its edit within the range 1 to 100. Tab-only focus
    // keeps a click on the arrows from taking focus from the edit.
    for (auto [upDown, edit] : {std::pair{UpDown1, EdtQuality}, std::pair{UpDown2, EdtQuality2}}) {
        upDown->SetRange(1, 100);
        upDown->SetPosition(kDefaultQuality);
        upDown->SetAssociate(edit);
        upDown->setFocusPolicy(Qt::TabFocus);
    }

    // The designed tab order: EdtExe 0, EdtQuality 1, EdtMessage 2, Button1 3,
    // Button2 4, ChkBackup 5, Button3 6, UpDown1 7, ChkJpegSave 8,
    // EdtQuality2 9, UpDown2 10.
    const QList<QWidget *> tabOrder{EdtExe,  EdtQuality, EdtMessage,  Button1,     Button2, ChkBackup,
                                    Button3, UpDown1,    ChkJpegSave, EdtQuality2, UpDown2};
    // Chains each widget to the next one: the eleven widgets listed take ten setTabOrder calls.
    for (qsizetype i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm2::Button3Click);
    // toggled also fires on changes made from code; the handler reads isChecked itself, so it
    // works either way.
    connect(ChkJpegSave, &QCheckBox::toggled, this, &TForm2::ChkJpegSaveClick);
}

void TForm2::FormCreate() {
    // Cleared before exec, so any close without a successful OK makes FormClose request
    // termination.
    vars_.SettingsAccepted = false;
    exec();
}

void TForm2::Button1Click() {
    platform::SaveDialogRequest request;
    request.title = QStringLiteral("作成する配布ﾌｧｲﾙ");
    request.filter = QStringLiteral("配布ﾌｧｲﾙ(*.exe)");
    request.defaultSuffix = QStringLiteral("exe");
    request.initialPath = EdtExe->text();
    request.confirmOverwrite = true;
    const QString chosen = dialogs_.SaveFileName(this, request);
    if (!chosen.isEmpty()) EdtExe->setText(chosen);
}

void TForm2::ChkJpegSaveClick() {
    const bool on = ChkJpegSave->isChecked();
    EdtQuality2->setEnabled(on);
    UpDown2->setEnabled(on);
}

void TForm2::Button2Click() {
    SettingsInput input;
    // The path is turned into bytes in the file system's encoding; the other text fields are
    // passed as UTF-8.
    input.distributionFile = QFile::encodeName(EdtExe->text()).toStdString();
    input.quality = Utf8(EdtQuality);
    input.quality2 = Utf8(EdtQuality2);
    input.prompt = Utf8(EdtMessage);
    input.backup = ChkBackup->isChecked();
    input.jpegSave = ChkJpegSave->isChecked();

    const SettingsCheck check = CheckSettings(input);
    // A rejected verdict shows its message and leaves the dialog open; nothing is started.
    if (check.verdict != SettingsVerdict::Accepted) {
        const MessageSpec message = SettingsMessage(check.verdict);
        dialogs_.MessageBox(this, QString::fromUtf8(message.text), QString::fromUtf8(texts::kErrorCaption),
                            message.flags);
        return;
    }
    // The file list has made the folder it shows the current one.
    const std::string currentFolder = QFile::encodeName(QDir::currentPath()).toStdString();
    // On failure the message shows the entered path followed by the cannot-create suffix, and the
    // dialog stays open.
    if (StartPackage(check.settings, vars_, log_, currentFolder) != StartResult::Started) {
        dialogs_.MessageBox(this, EdtExe->text() + QString::fromUtf8(texts::kCannotCreateSuffix),
                            QString::fromUtf8(texts::kErrorCaption), platform::kMbOkStop);
        return;
    }
    // Must be set before close(), which runs closeEvent at once, so FormClose leaves
    // TerminateRequested alone and exec returns Accepted.
    vars_.SettingsAccepted = true;
    close();
}

// SettingsAccepted is still false, so the close marks TerminateRequested and exec returns
// Rejected.
void TForm2::Button3Click() { close(); }

void TForm2::FormClose() {
    if (!vars_.SettingsAccepted) vars_.TerminateRequested = true;
}

void TForm2::closeEvent(QCloseEvent *event) {
    FormClose();
    event->accept();
    // done hides the dialog and ends exec with the result that matches SettingsAccepted; reject is
    // not used, as it does nothing here.
    QDialog::done(vars_.SettingsAccepted ? QDialog::Accepted : QDialog::Rejected);
}

void TForm2::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    platform::CentreOnScreen(*this);
}

// Empty, so Esc, which reaches the dialog through reject, never ends exec.
void TForm2::reject() {}

}  // namespace zelforge
