/*
 * Drives the authoring windows through one scripted session. The constructor writes three old
 * pictures into a temporary work folder, makes it the current directory and opens TForm1 on the
 * tool folder's library. It then fills TForm2 with the package path and the lossless choice and
 * presses OK, throwing if any step fails. Afterwards StartMarking selects a picture and pastes an
 * update, Mark clicks the box corners, Ok finishes, and PackageNames lists what landed in pkg/.
 */
#include "tests/zelforge/authoring_scene.h"

#include <QCheckBox>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "platform/ui/file_list_box.h"
#include "platform/ui/image_control.h"
#include "tests/support_ui/helper_checks.h"

namespace forge_test {

namespace {

// Creates pkg under the work folder and returns it with a trailing '/', so names can be appended
// directly.
std::string MakePackageFolder(const testsupport::TempDir &work) {
    std::filesystem::create_directory(work.File("pkg"));
    return work.File("pkg") + "/";
}

}  // namespace

AuthoringScene::AuthoringScene(const std::string &toolFolder, const std::string &distributionName, bool lossless)
    : package(MakePackageFolder(work)) {
    // old.jpg and other.jpg share the 64 x 48 size but differ in their last argument; wide.jpg is
    // 300 x 40.
    WriteJpeg(work.File("old.jpg"), 64, 48, 1);
    WriteJpeg(work.File("wide.jpg"), 300, 40, 2);
    WriteJpeg(work.File("other.jpg"), 64, 48, 3);
    if (!QDir::setCurrent(QString::fromStdString(work.path()))) throw std::runtime_error("cannot enter work");

    // Constructor failures throw, so a scene that could not start never reaches the test body.
    form1 = std::make_unique<zelforge::TForm1>(vars, dialogs, gra, toolFolder);
    if (!form1->LibraryBound()) throw std::runtime_error("no library in " + toolFolder);
    form2 = std::make_unique<zelforge::TForm2>(vars, dialogs, *form1);
    form2->show();
    form2->distributionFileEdit->setText(QString::fromStdString(package + distributionName));
    form2->losslessCheck->setChecked(lossless);
    QTest::mouseClick(form2->okButton, Qt::LeftButton);
    // SettingsAccepted is set only when TForm2 took the OK press, so a refused package stops here.
    if (!vars.SettingsAccepted) throw std::runtime_error("the package did not start");
    form1->show();
}

// The windows go before the folder they show is removed.
AuthoringScene::~AuthoringScene() {
    // TForm2 was built from *form1, so it is destroyed first.
    form2.reset();
    form1.reset();
}

void AuthoringScene::RecordAsJpeg(int quality) { vars.Recording.jpegQuality = quality; }

// An empty quality is what selects BMP recording.
void AuthoringScene::RecordAsBmp() { vars.Recording.jpegQuality.reset(); }

bool AuthoringScene::StartMarking(const std::string &oldName, const QImage &update) {
    // Another item first, so that choosing oldName is a change even when it
    // is the item selected last.
    const QString name = QString::fromStdString(oldName);
    const QString other = name == QLatin1String("other.jpg") ? QStringLiteral("old.jpg") : QStringLiteral("other.jpg");
    HELPER_VERIFY(form1->fileList->SelectName(other));
    HELPER_VERIFY(form1->fileList->SelectName(name));
    // The update goes through the system clipboard, which the paste action reads; the scene must
    // then be in Marking mode.
    QGuiApplication::clipboard()->setImage(update);
    form1->pasteAction->trigger();
    HELPER_COMPARE(vars.AuthoringState, zelforge::AuthoringMode::Marking);
    return true;
}

void AuthoringScene::Press(Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers modifiers) {
    // Built by hand: QTest takes a press at (0, 0) for one at the centre.
    QWidget *image = form1->shownImage;
    const QPointF local(at), global(image->mapToGlobal(at));
    // The press carries the button in its button state, and the release carries NoButton, as a
    // real click would.
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, modifiers);
    QApplication::sendEvent(image, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, modifiers);
    QApplication::sendEvent(image, &release);
}

void AuthoringScene::Mark(QPoint topLeft, QPoint bottomRight) {
    // The left press gives the box's top-left corner and the right press its bottom-right, in that
    // order.
    Press(Qt::LeftButton, topLeft);
    Press(Qt::RightButton, bottomRight);
}

void AuthoringScene::Ok() { QTest::mouseClick(form1->okButton, Qt::LeftButton); }

std::vector<std::string> AuthoringScene::PackageNames() const {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(package))
        names.push_back(entry.path().filename().string());
    // Sorted so that comparisons do not depend on directory iteration order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace forge_test
