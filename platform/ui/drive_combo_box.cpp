#include "platform/ui/drive_combo_box.h"

#include <QDir>
#include <QSignalBlocker>
#include <QStorageInfo>

#include "platform/ui/directory_list_box.h"

namespace platform {

namespace {

bool LiesUnder(const QString &folder, const QString &root) {
    if (root == QLatin1String("/")) return folder.startsWith(root);
    return folder == root || folder.startsWith(root + QLatin1Char('/'));
}

}  // namespace

DriveComboBox::DriveComboBox(QWidget *parent) : QComboBox(parent) {
    addItems(DriveRoots());
    connect(this, &QComboBox::activated, this, &DriveComboBox::ChooseDrive);
}

QStringList DriveComboBox::DriveRoots() {
    QStringList roots{QStringLiteral("/"), QDir::cleanPath(QDir::homePath())};
    QStringList volumes;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        // Pseudo file systems (proc, sysfs, tmpfs, overlay layers) are not
        // places a user keeps pictures; a device-backed volume is.
        if (!volume.isValid() || !volume.isReady()) continue;
        if (!volume.device().startsWith("/dev/")) continue;
        volumes << QDir::cleanPath(volume.rootPath());
    }
    volumes.sort();
    for (const QString &v : volumes)
        if (!roots.contains(v)) roots << v;
    return roots;
}

void DriveComboBox::ShowDriveOf(const QString &folder) {
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < count(); ++i) {
        const QString root = itemText(i);
        if (LiesUnder(folder, root) && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    const QSignalBlocker quiet(this);
    setCurrentIndex(best);
    shownIndex_ = best;
}

void DriveComboBox::SetDirList(DirectoryListBox *dirList) {
    if (dirList_ != nullptr) disconnect(dirList_, nullptr, this, nullptr);
    dirList_ = dirList;
    // Drives nest here (the home folder lies under the root): the box must
    // always show the drive of the folder the list is in, or choosing "the
    // drive already shown" would mean two different things.
    if (dirList_ != nullptr)
        connect(dirList_, &DirectoryListBox::directoryChanged, this, &DriveComboBox::ShowDriveOf);
}

void DriveComboBox::ChooseDrive(int index) {
    if (index < 0 || index >= count()) return;
    // The drive already shown is no change: the folder list stays where it is.
    if (index == shownIndex_) {
        const QSignalBlocker quiet(this);
        setCurrentIndex(index);
        return;
    }
    {
        const QSignalBlocker quiet(this);
        setCurrentIndex(index);
        shownIndex_ = index;
    }
    // A drive that cannot be entered leaves the list where it was; the box
    // goes back to the list's drive.
    if (dirList_ != nullptr && !dirList_->SetDirectory(itemText(index))) ShowDriveOf(dirList_->Directory());
}

QString DriveComboBox::Drive() const { return currentText(); }

}  // namespace platform
