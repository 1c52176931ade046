#pragma once
#include "platform/win32/windows_api.h"

#include "zelforge/core/authoring_log.h"
#include "zelforge/core/authoring_vars.h"

namespace zelforge::win32 {

// The settings dialog "新規" in plain Win32: the distribution file, the
// package quality, the folder prompt, backups, lossless patching and JPEG
// recording of the rectangles. OK runs the core's checks in their order and
// starts the package; the dialog then hides, its settings held by the core.
class TForm2 {
public:
    // owner: the authoring window (hidden while the dialog runs); log: where
    // StartPackage writes the folder line.
    TForm2(HINSTANCE instance, HWND owner, AuthoringVars &vars, AuthoringLog &log);
    ~TForm2();
    TForm2(const TForm2 &) = delete;
    TForm2 &operator=(const TForm2 &) = delete;

    // Shows the dialog and runs its own message loop until it closes:
    // SettingsAccepted is true when OK started the package; otherwise
    // TerminateRequested is set and the program must end.
    void FormCreate();

    [[nodiscard]] HWND Handle() const { return window_; }

    void Button1Click();  // 参照(&B)
    void Button2Click();  // OK
    void Button3Click();  // ｷｬﾝｾﾙ
    void ChkJpegSaveClick();
    void FormClose();

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT OnMessage(UINT message, WPARAM w, LPARAM l);
    void BuildDesign(HINSTANCE instance);
    HWND Child(const wchar_t *cls, const char *textUtf8, DWORD style, DWORD exStyle, int left, int top, int width,
               int height, int id, HFONT font);
    HWND Label(const char *textUtf8, int left, int top, HFONT font);
    [[nodiscard]] bool Checked(HWND box) const;

    AuthoringVars &vars_;
    AuthoringLog &log_;
    HWND owner_;
    HWND window_ = nullptr;
    HFONT font_ = nullptr;      // the designed font, height -12
    HFONT noteFont_ = nullptr;  // the notes' font, height -11
    bool closed_ = false;

    // The controls, by role; the designed name after each.
    HWND distributionFileEdit_ = nullptr;     // EdtExe
    HWND browseButton_ = nullptr;             // Button1
    HWND qualityEdit_ = nullptr;              // EdtQuality
    HWND qualityUpDown_ = nullptr;            // UpDown1
    HWND promptEdit_ = nullptr;               // EdtMessage
    HWND backupCheck_ = nullptr;              // ChkBackup
    HWND losslessCheck_ = nullptr;            // ChkLossless
    HWND jpegDifferenceCheck_ = nullptr;      // ChkJpegSave
    HWND differenceQualityEdit_ = nullptr;    // EdtQuality2
    HWND differenceQualityUpDown_ = nullptr;  // UpDown2
    HWND okButton_ = nullptr;                 // Button2
    HWND cancelButton_ = nullptr;             // Button3
};

}  // namespace zelforge::win32
