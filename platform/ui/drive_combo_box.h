#pragma once
#include <QComboBox>
#include <QStringList>

namespace platform {

class DirectoryListBox;

// The "drives" of this platform: the file-system root, the home folder and
// every mounted volume backed by a device. Choosing one moves the linked
// folder list there.
class DriveComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveComboBox(QWidget *parent = nullptr);

    // Links the folder list: choosing a drive moves it, and the box follows
    // the list's folder.
    void SetDirList(DirectoryListBox *dirList);
    // Shows the drive that holds folder (the longest entry it lies under).
    void ShowDriveOf(const QString &folder);
    // As if the author chose entry index. The drive already shown is no
    // change: the folder list is not moved.
    void ChooseDrive(int index);
    [[nodiscard]] QString Drive() const;

    // Root first, then the home folder, then the volumes, without repeats.
    [[nodiscard]] static QStringList DriveRoots();

private:
    DirectoryListBox *dirList_ = nullptr;
    // The drive shown before the author's choice: QComboBox has already
    // moved its current index when activated() arrives.
    int shownIndex_ = -1;
};

}  // namespace platform
