/*
 * Lists the shown folder's ancestors from "/" down to the folder itself, then its subfolders, each
 * item indented one space per level and holding its full path under the user role. Activating an
 * item passes that path to SetDirectory, which refills the list, moves the linked file list there
 * and emits directoryChanged, but only when the cleaned absolute path differs from the one shown.
 */
#include "platform/ui/directory_list_box.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStyle>

#include "platform/ui/file_list_box.h"

namespace platform {

namespace {
constexpr int kPathRole = Qt::UserRole;
constexpr int kIndentPerLevel = 1;
}  // namespace

DirectoryListBox::DirectoryListBox(QWidget *parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A narrow column: long names are cut rather than scrolled sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { SetDirectory(ItemPath(item)); });
}

QString DirectoryListBox::ItemPath(const QListWidgetItem *item) {
    return item == nullptr ? QString() : item->data(kPathRole).toString();
}

bool DirectoryListBox::SetDirectory(const QString &folder) {
    const QFileInfo info(folder);
    if (!info.isDir()) return false;
    // Cleaning makes spellings such as "/a/b/" and "/a/./b" equal to the stored "/a/b", so the
    // check below catches them.
    const QString target = QDir::cleanPath(info.absoluteFilePath());
    // Activating the folder already shown changes nothing: the file list
    // keeps its selection, and the author's marking goes on.
    if (target == directory_) return true;
    directory_ = target;
    Fill();
    if (fileList_ != nullptr) fileList_->SetDirectory(directory_);
    emit directoryChanged(directory_);
    return true;
}

void DirectoryListBox::Fill() {
    clear();
    const QStyle *style = QApplication::style();
    const QIcon open = style->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style->standardIcon(QStyle::SP_DirClosedIcon);

    // "/a/b" -> "/", "/a", "/a/b"
    QStringList chain{QStringLiteral("/")};
    QString walked;
    // Skipping empty parts drops the piece before the leading '/' and any doubled slashes.
    for (const QString &part : directory_.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        walked += QLatin1Char('/') + part;
        chain << walked;
    }
    int level = 0;
    QListWidgetItem *current = nullptr;
    for (const QString &path : chain) {
        // The root has no file name of its own, so it is shown as "/".
        const QString name = path == QLatin1String("/") ? path : QFileInfo(path).fileName();
        auto *item = new QListWidgetItem(open, QString(level * kIndentPerLevel, QLatin1Char(' ')) + name, this);
        item->setData(kPathRole, path);
        current = item;
        ++level;
    }
    const QDir dir(directory_);
    // Subfolders all get the level one past the folder itself: for "/a/b" the chain takes levels 0
    // to 2, so each subfolder is indented by 3 spaces.
    for (const QString &sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        auto *item = new QListWidgetItem(closed, QString(level * kIndentPerLevel, QLatin1Char(' ')) + sub, this);
        item->setData(kPathRole, dir.filePath(sub));
    }
    // After the loop, current is the last chain item, the folder itself, so that is the selected
    // line.
    setCurrentItem(current);
}

}  // namespace platform
