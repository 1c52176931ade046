#pragma once
#include <QDialog>
#include <QString>

#include "platform/ui/dialogs.h"

class QDialogButtonBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QScrollArea;
class QTreeView;

namespace platform {

// The applier's question for the target folder. The package's prompt text
// stands inside the dialog above the folder tree, wrapped and in full (a
// window manager may cut or hide a caption), and is the caption as well.
// The tree shows folders only and opens at startFolder, its sub-folders
// shown; the edit below it holds the folder that OK answers with, and takes
// a typed or pasted path (see ResolveTypedFolder). With FolderStart::Chosen
// the start folder is the answer to begin with; with NothingChosen the edit
// starts empty and no folder is selected. OK is enabled only while the edit
// names an existing folder; Return presses OK.
class FolderPromptDialog : public QDialog {
    Q_OBJECT
public:
    FolderPromptDialog(const QString &prompt, const QString &startFolder, FolderStart start = FolderStart::Chosen,
                       QWidget *parent = nullptr);

    // The folder OK answers with now: absolute and cleaned; empty while the
    // edit names no folder.
    [[nodiscard]] QString ChosenFolder() const;

    QLabel *promptLabel = nullptr;
    QTreeView *folderView = nullptr;
    QLabel *folderEditLabel = nullptr;
    QLineEdit *folderEdit = nullptr;
    QLabel *noteLabel = nullptr;
    QDialogButtonBox *buttons = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void BuildControls(const QString &prompt);
    void ShowInTree(const QString &folder);
    void KeepStartInView();
    void TreeMoved();
    void EditTyped();
    void UpdateVerdict();
    void FitPromptHeight();
    void Answer();

    QString startFolder_;
    FolderStart start_;
    QFileSystemModel *model_ = nullptr;
    QScrollArea *promptArea_ = nullptr;
    // Set while the dialog itself moves the tree, so the move is not taken
    // for the user's choice and written back over what is being typed.
    bool movingTree_ = false;
    // Until the user acts, the tree keeps the start folder in view while its
    // folders load.
    bool userMoved_ = false;
};

// Caption text that shows exactly text: Qt reads "[*]" in a title as the
// placeholder of the modified mark and hides it; doubled, it shows once.
[[nodiscard]] QString LiteralWindowTitle(const QString &text);

}  // namespace platform
