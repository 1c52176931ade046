#pragma once
#include "platform/win32/windows_api.h"

#include <string>
#include <vector>

#include "platform/picture_holder.h"
#include "zelforge/core/authoring_log.h"
#include "zelforge/core/authoring_vars.h"
#include "zelforge/core/corner_marking.h"
#include "zelforge/core/detected_marking.h"
#include "zelforge/core/intake_phase.h"

class Gra;

namespace zelforge::win32 {

// The authoring window "Zelforge" in plain Win32: the file list, folder list
// and drive box to choose old JPEGs with, the log, OK and 差分を検出, the
// scrolling image area and the instruction line, with the menu ﾒﾆｭｰ(&M). It
// binds the image library while it is constructed. The handlers only wire
// controls to the authoring core.
class TForm1 : public AuthoringLog {
public:
    // toolFolder: the program's own folder, where NVIEWLIB.DLL, "zelfin.exx"
    // lie. When the library cannot be bound the author is told and
    // LibraryBound() is false: the program must end.
    TForm1(HINSTANCE instance, AuthoringVars &vars, Gra &gra, const std::string &toolFolder);
    ~TForm1() override;
    TForm1(const TForm1 &) = delete;
    TForm1 &operator=(const TForm1 &) = delete;

    [[nodiscard]] bool LibraryBound() const { return libraryBound_; }
    [[nodiscard]] HWND Handle() const { return window_; }
    [[nodiscard]] HACCEL Accelerators() const { return accelerators_; }

    // Shows the window (the lists have read the current folder) and runs the
    // message loop until the window is gone.
    void ShowAndRun();

    void AddLogLine(const std::string &utf8) override;

    void FileListBox1Change();
    void Paste1Click();
    // A drop, or a file copied in Explorer and pasted: path in UTF-8 with '/'.
    void WMDropFiles(const std::string &path);
    void BeginMarking();
    void FormResize();
    void Image1MouseDown(PressedButton button, int x, int y);
    void Button1Click();  // OK
    void DetectClick();   // 差分を検出(&D)
    void Finish1Click();  // 作成して終了
    void N3Click();       // ｷｬﾝｾﾙ終了
    // Every close request; true when the window may close.
    [[nodiscard]] bool FormClose();

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    static LRESULT CALLBACK ImageAreaProcedure(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT OnMessage(UINT message, WPARAM w, LPARAM l);
    LRESULT OnImageAreaMessage(UINT message, WPARAM w, LPARAM l);
    void BuildDesign(HINSTANCE instance);
    void ApplyPhase(IntakePhase phase);
    void DragAcceptFiles(bool accept);
    void ShowError(const std::string &text);
    // The status bar's one text: the instruction line.
    void ShowInstruction(const std::string &text);
    // The lists at the process's current folder; the file list reports the
    // change with nothing selected.
    void ReadCurrentFolder();
    void EnterFolder(const std::wstring &folder);
    void FolderListEnter();
    void DriveChosen();
    [[nodiscard]] std::string SelectedPath() const;
    // The image area after a change of picture: scroll ranges, repaint.
    void PictureChanged();
    void Scroll(int bar, WORD request);
    void StartExplorer(const std::wstring &folder);

    AuthoringVars &vars_;
    Gra &gra_;
    std::string toolFolder_;
    bool libraryBound_ = false;
    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    HMENU menu_ = nullptr;
    HACCEL accelerators_ = nullptr;
    HANDLE explorerStart_ = nullptr;  // the thread that starts Explorer

    // The controls, by role; the designed name after each. The top strip
    // (ScrollBox2) is the band of the client area they lie in: its scroll
    // bars are never shown, so it needs no window of its own.
    HWND fileList_ = nullptr;        // FileListBox1
    HWND folderList_ = nullptr;      // DirectoryListBox1
    HWND driveBox_ = nullptr;        // DriveComboBox1
    HWND logView_ = nullptr;         // Memo1
    HWND okButton_ = nullptr;        // Button1
    HWND detectButton_ = nullptr;    // Button2, right of OK
    HWND imageArea_ = nullptr;       // ScrollBox1, showing Image1
    HWND instructionLine_ = nullptr; // StatusBar1
    // Image1: the old picture, then the update image with the markers.
    platform::PictureHolder shownImage_;
    // Image2, never shown: the update image as supplied, kept clean.
    platform::PictureHolder updateImage_;
    bool pasteEnabled_ = false;
    int scrollX_ = 0;
    int scrollY_ = 0;
    // The file list's selection the last change reported: choosing the same
    // item again is no change.
    int lastSelection_ = -2;
    // The file the update image came from; empty after a paste.
    std::string droppedPath_;
    DetectedMarking detected_;
    // The folder each item of the folder list enters; empty: none.
    std::vector<std::wstring> folderTargets_;
};

}  // namespace zelforge::win32
