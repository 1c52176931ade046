/*
 * Runs the whole applier while the result window is being constructed. The constructor builds a
 * dialog with a label, an OK button and three hidden image controls. It passes their holders and a
 * folder prompt owned by this window to RunApplier, then sets the caption or the label from the
 * outcome. RunZelfinProgram creates the form and returns 0 at once when the run ends quietly;
 * otherwise it shows the form and runs the Qt event loop until OK closes it. An exception out of
 * the run is reported with no owner window, and the function returns 0.
 */
#include "result_window.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <exception>

namespace zelfin {

namespace {

constexpr int kClientWidth = 209;
constexpr int kClientHeight = 88;

QFont WindowFont() {
    // The designed face first; the installed Japanese gothic stands in for it.
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAexGothic"), QStringLiteral("VL PGothic")});
    font.setPixelSize(12);
    return font;
}

}  // namespace

TForm1::TForm1(platform::Dialogs &dialogs, Gra &gra, const std::string &programFolder, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    // The controls must exist before their holders are taken and before the prompt can use this
    // window as owner.
    BuildControls();

    // The holders are passed in the order Image3, Image1, Image2.
    const PictureHolders holders{Image3->Holder(), Image1->Holder(), Image2->Holder()};
    // Recipients usually put the patch beside or inside their pictures'
    // folder: the question starts where the program lies.
    const QString startFolder = QFile::decodeName(QByteArray::fromStdString(programFolder));
    // The prompt captures this, so the folder browser is owned by the still-hidden form, and it
    // opens at the program's folder.
    const FolderPrompt prompt = [this, &dialogs, startFolder](const std::string &title) {
        return dialogs.BrowseForFolder(this, QString::fromStdString(title), startFolder).toStdString();
    };
    const RunOutcome outcome = RunApplier(gra, programFolder, prompt, holders, state_);
    // A quiet end leaves both the caption and the label untouched, and RunZelfinProgram then never
    // shows the window.
    if (outcome.kind == RunOutcome::Kind::EndQuietly) {
        endsQuietly_ = true;
        return;
    }
    // On success only the caption changes, and the label keeps the initial text from
    // BuildControls. On failure the caption stays the error caption from BuildControls.
    if (outcome.failure == Failure::None) {
        setWindowTitle(QStringLiteral("完了"));
    } else {
        Label1->setText(QString::fromUtf8(FailureText(outcome.failure)));
    }
}

void TForm1::BuildControls() {
    setWindowTitle(QStringLiteral("ｴﾗｰ"));
    setFont(WindowFont());
    // The button at 120,48 with size 75x25 ends at 195,73, inside the 209x88 client area.
    setFixedSize(kClientWidth, kClientHeight);

    Label1 = new QLabel(QStringLiteral("更新しました。"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(16, 16);
    Label1->adjustSize();

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(120, 48, 75, 25);
    Button1->setDefault(true);
    Button1->setFocus();
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);

    // Work pictures only: never shown.
    Image1 = new platform::ImageControl(this);
    Image2 = new platform::ImageControl(this);
    Image3 = new platform::ImageControl(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image2->setObjectName(QStringLiteral("Image2"));
    Image3->setObjectName(QStringLiteral("Image3"));
    // All three are hidden and used only as work pictures.
    for (platform::ImageControl *image : {Image1, Image2, Image3}) image->hide();
}

void TForm1::Button1Click() { close(); }

void TForm1::showEvent(QShowEvent *event) {
    // The failure text is set after BuildControls sized the label, so the label is refitted here
    // before the window appears.
    Label1->adjustSize();
    if (const QScreen *screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    QWidget::showEvent(event);
}

int RunZelfinProgram(platform::Dialogs &dialogs, Gra &gra, const std::string &programFolder,
                     const QString &applicationTitle) {
    try {
        TForm1 form(dialogs, gra, programFolder);
        // When the run ends quietly, the form is destroyed on return without ever being shown.
        if (form.EndsQuietly()) return 0;
        form.show();
        return QApplication::exec();
    } catch (const std::exception &e) {
        // A failure out of the run: the report, then the program ends without
        // its window.
        platform::ShowExceptionReport(dialogs, nullptr, QString::fromUtf8(e.what()), applicationTitle);
        return 0;
    } catch (...) {
        // An exception that is not a std::exception has no text, so a single "?" stands in as the
        // message.
        platform::ShowExceptionReport(dialogs, nullptr, QStringLiteral("?"), applicationTitle);
        return 0;
    }
}

}  // namespace zelfin
