#include "platform/ui/folder_prompt_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ui/typed_folder.h"

namespace platform {

namespace {

constexpr int kInitialWidth = 420;
constexpr int kInitialHeight = 440;
// A hostile package may carry a prompt of any length: beyond this share of
// the screen the text scrolls, so the tree and the buttons stay reachable.
constexpr int kPromptScreenShare = 3;

}  // namespace

QString LiteralWindowTitle(const QString &text) {
    QString title = text;
    title.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    return title;
}

FolderPromptDialog::FolderPromptDialog(const QString &prompt, const QString &startFolder, FolderStart start,
                                       QWidget *parent)
    : QDialog(parent), startFolder_(QDir::cleanPath(QDir(startFolder).absolutePath())), start_(start) {
    setWindowTitle(LiteralWindowTitle(prompt));
    BuildControls(prompt);
    if (start_ == FolderStart::Chosen) {
        folderEdit->setText(QDir::toNativeSeparators(startFolder_));
        ShowInTree(startFolder_);
    } else {
        KeepStartInView();
    }
    // Its subfolders in view too: the pictures often lie just inside.
    folderView->expand(model_->index(startFolder_));
    UpdateVerdict();
    resize(kInitialWidth, kInitialHeight);
    // The edit has the keyboard first: typing or pasting a path is the
    // quickest answer, and Return confirms it.
    folderEdit->setFocus();
    folderEdit->selectAll();
}

void FolderPromptDialog::BuildControls(const QString &prompt) {
    auto *layout = new QVBoxLayout(this);

    promptLabel = new QLabel(this);
    promptLabel->setObjectName(QStringLiteral("promptLabel"));
    // The text comes from a package: never read it as markup.
    promptLabel->setTextFormat(Qt::PlainText);
    promptLabel->setText(prompt);
    promptLabel->setWordWrap(true);
    promptLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    promptLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    promptArea_ = new QScrollArea(this);
    promptArea_->setFrameShape(QFrame::NoFrame);
    promptArea_->setWidgetResizable(true);
    promptArea_->setWidget(promptLabel);
    promptArea_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    promptArea_->setVisible(!prompt.isEmpty());
    layout->addWidget(promptArea_);

    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    model_->setRootPath(QDir::rootPath());
    model_->setReadOnly(true);
    folderView = new QTreeView(this);
    folderView->setObjectName(QStringLiteral("folderView"));
    folderView->setModel(model_);
    folderView->setHeaderHidden(true);
    // The name is all a folder question needs.
    for (int column = 1; column < model_->columnCount(); ++column) folderView->hideColumn(column);
    folderView->setSelectionMode(QAbstractItemView::SingleSelection);
    folderView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // By name, as a file manager lists them, not in the order they load.
    folderView->setSortingEnabled(true);
    folderView->sortByColumn(0, Qt::AscendingOrder);
    layout->addWidget(folderView, 1);

    folderEditLabel = new QLabel(QStringLiteral("ﾌｫﾙﾀﾞ(&F):"), this);
    folderEditLabel->setObjectName(QStringLiteral("folderEditLabel"));
    folderEdit = new QLineEdit(this);
    folderEdit->setObjectName(QStringLiteral("folderEdit"));
    folderEditLabel->setBuddy(folderEdit);
    layout->addWidget(folderEditLabel);
    layout->addWidget(folderEdit);

    noteLabel = new QLabel(this);
    noteLabel->setObjectName(QStringLiteral("noteLabel"));
    layout->addWidget(noteLabel);

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    layout->addWidget(buttons);

    connect(folderView->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { TreeMoved(); });
    // Folders load, then get sorted, in the background: each time the start
    // folder is put back in view, until the user moves.
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this] { KeepStartInView(); });
    connect(model_, &QFileSystemModel::layoutChanged, this, [this] { KeepStartInView(); });
    connect(folderEdit, &QLineEdit::textEdited, this, [this] { EditTyped(); });
    connect(folderEdit, &QLineEdit::textChanged, this, [this] { UpdateVerdict(); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Answer(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString FolderPromptDialog::ChosenFolder() const { return ResolveTypedFolder(folderEdit->text(), startFolder_); }

void FolderPromptDialog::ShowInTree(const QString &folder) {
    const QModelIndex index = model_->index(folder);
    if (!index.isValid()) return;
    movingTree_ = true;
    folderView->setCurrentIndex(index);
    // Opens every folder above it as well.
    folderView->scrollTo(index, QAbstractItemView::PositionAtCenter);
    movingTree_ = false;
}

void FolderPromptDialog::KeepStartInView() {
    if (userMoved_) return;
    // Nothing chosen: the start folder is shown (every folder above it
    // opened) without being selected.
    const QModelIndex shown = start_ == FolderStart::Chosen ? folderView->currentIndex() : model_->index(startFolder_);
    if (shown.isValid()) folderView->scrollTo(shown, QAbstractItemView::PositionAtCenter);
}

void FolderPromptDialog::TreeMoved() {
    if (movingTree_) return;
    userMoved_ = true;
    const QModelIndex current = folderView->currentIndex();
    if (current.isValid()) folderEdit->setText(QDir::toNativeSeparators(model_->filePath(current)));
}

void FolderPromptDialog::EditTyped() {
    userMoved_ = true;
    const QString folder = ChosenFolder();
    if (!folder.isEmpty()) ShowInTree(folder);
}

void FolderPromptDialog::UpdateVerdict() {
    const bool names = !ChosenFolder().isEmpty();
    buttons->button(QDialogButtonBox::Ok)->setEnabled(names);
    noteLabel->setText(names || folderEdit->text().isEmpty() ? QString() : QStringLiteral("ﾌｫﾙﾀﾞがありません"));
}

void FolderPromptDialog::Answer() {
    if (!ChosenFolder().isEmpty()) accept();
}

void FolderPromptDialog::FitPromptHeight() {
    if (!promptArea_->isVisibleTo(this)) return;
    const int wanted = promptLabel->heightForWidth(promptArea_->width());
    const QScreen *shown = screen();
    const int cap = shown != nullptr ? shown->availableGeometry().height() / kPromptScreenShare : wanted;
    // Room for a horizontal scroll bar when one word is wider than the area.
    const int bar = promptLabel->minimumSizeHint().width() > promptArea_->width()
                        ? promptArea_->horizontalScrollBar()->sizeHint().height()
                        : 0;
    // A text that fits gets no vertical scroll bar: one appearing would
    // narrow the text, lengthen it, and cut its last line.
    promptArea_->setVerticalScrollBarPolicy(wanted <= cap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    promptArea_->setFixedHeight(std::max(1, std::min(wanted, cap) + bar));
}

void FolderPromptDialog::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    FitPromptHeight();
}

void FolderPromptDialog::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    FitPromptHeight();
}

}  // namespace platform
