/*
 * Builds and runs the settings window TForm2. BuildDesign registers the class, creates the window
 * with this as its creation parameter and lays out the controls in tab order. FormCreate then
 * shows it and runs its own message loop until FormClose sets closed_. OK checks the typed values
 * with CheckSettings and starts the package with StartPackage, setting SettingsAccepted; any other
 * close sets TerminateRequested. Procedure finds the object through GWLP_USERDATA and runs
 * OnMessage under Reporting.
 */
#include "zelforge/windows/settings_dialog.h"

#include <commctrl.h>
#include <commdlg.h>

#include <string>
#include <vector>

#include "platform/path.h"
#include "platform/win32/window_class.h"
#include "zelforge/core/settings_check.h"
#include "zelforge/core/start_package.h"
#include "zelforge/core/texts.h"
#include "zelforge/windows/message_boxes.h"
#include "zelforge/windows/window_parts.h"

namespace zelforge::win32 {

namespace {

// The controls' identifiers, named by their designed names. None is IDOK (1)
// or IDCANCEL (2): Return and Escape, which the dialog manager turns into
// those two, press nothing, as the designed dialog has no default or cancel
// button.
enum ControlId : int {
    // The later names count on by one: Label5 102, EdtExe 103, Button1 104, up to Button3 at 118;
    // OnMessage compares these with the low word of WM_COMMAND's wParam.
    Label1 = 101,
    Label5,
    EdtExe,
    Button1,
    Label2,
    EdtQuality,
    UpDown1,
    Label6,
    Label3,
    EdtMessage,
    ChkBackup,
    ChkLossless,
    ChkJpegSave,
    EdtQuality2,
    UpDown2,
    Label4,
    Button2,
    Button3,
};

constexpr wchar_t kClassName[] = L"TForm2";
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// WS_EX_CONTROLPARENT lets the dialog manager's Tab step into the child controls; the style has no
// sizing or minimize parts, so the window keeps its designed size.
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
// The client size in design units; BuildDesign passes it through Scale before sizing the window.
constexpr int kClientWidth = 461;
constexpr int kClientHeight = 202;
// Every focusable control gets WS_TABSTOP, so IsDialogMessageW in FormCreate reaches it with Tab.
constexpr DWORD kTab = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

}  // namespace

// Builds everything but shows nothing; FormCreate shows the window and waits for it to close.
TForm2::TForm2(HINSTANCE instance, HWND owner, AuthoringVars &vars, AuthoringLog &log)
    : vars_(vars), log_(log), owner_(owner) {
    BuildDesign(instance);
}

// IsWindow guards against a window Windows has already destroyed with its owner; the fonts go
// after the window, so no control still uses them.
TForm2::~TForm2() {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    if (font_) DeleteObject(font_);
    if (noteFont_) DeleteObject(noteFont_);
}

// Positions and sizes are design units scaled here; for a child window the HMENU slot carries the
// control identifier, hence the cast through INT_PTR.
HWND TForm2::Child(const wchar_t *cls, const char *textUtf8, DWORD style, DWORD exStyle, int left, int top,
                   int width, int height, int id, HFONT font) {
    HWND child = CreateWindowExW(exStyle, cls, Wide(textUtf8).c_str(), style, Scale(left), Scale(top), Scale(width),
                                 Scale(height), window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window_, GWLP_HINSTANCE)), nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return child;
}

// The size comes from the text measured in the same font, already in pixels, so only left and top
// are scaled; labels get no identifier, as nothing addresses them.
HWND TForm2::Label(const char *textUtf8, int left, int top, HFONT font) {
    // A label takes the size of its text (AutoSize).
    const std::wstring text = Wide(textUtf8);
    HDC dc = GetDC(window_);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(window_, dc);
    HWND label = CreateWindowExW(0, L"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                                 Scale(left), Scale(top), size.cx + 1, size.cy, window_, nullptr,
                                 reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window_, GWLP_HINSTANCE)), nullptr);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return label;
}

void TForm2::BuildDesign(HINSTANCE instance) {
    platform::win32::RegisterWindowClass(instance, kClassName, Procedure);

    RECT outer{0, 0, Scale(kClientWidth), Scale(kClientHeight)};
    // Grows the rectangle by caption and frame, so the client area is exactly the scaled 461 by
    // 202.
    AdjustWindowRectEx(&outer, kStyle, FALSE, kExStyle);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    // Centred on the screen (poScreenCenter).
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    // window_ stays null until this returns, so the messages sent during creation fail Procedure's
    // window check and go to DefWindowProcW.
    window_ = CreateWindowExW(kExStyle, kClassName, Wide(texts::kSettingsCaption).c_str(), kStyle, x, y, width,
                              height, owner_, nullptr, instance, this);
    font_ = MakeDesignFont(-12);
    noteFont_ = MakeDesignFont(-11);

    // Created in the designed tab order (EdtExe 0, EdtQuality 1, EdtMessage 2,
    // Button1 3, Button2 4, ChkBackup 5, the lossless box, Button3 6, UpDown1
    // 7, ChkJpegSave 8, EdtQuality2 9, UpDown2 10): the dialog manager's Tab
    // follows the creation order.
    const std::string quality = std::to_string(texts::kDefaultPackageQuality);
    distributionFileEdit_ =
        Child(L"EDIT", "", kTab | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 112, 16, 281, 20, EdtExe, font_);
    qualityEdit_ =
        Child(L"EDIT", quality.c_str(), kTab | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 112, 48, 41, 20, EdtQuality, font_);
    promptEdit_ = Child(L"EDIT", texts::kDefaultFolderPrompt, kTab | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 112, 80, 281,
                        20, EdtMessage, font_);
    browseButton_ = Child(L"BUTTON", texts::kBrowseCaption, kTab | BS_PUSHBUTTON, 0, 398, 16, 49, 21, Button1, font_);
    okButton_ = Child(L"BUTTON", texts::kOkCaption, kTab | BS_PUSHBUTTON, 0, 280, 168, 75, 25, Button2, font_);
    backupCheck_ =
        Child(L"BUTTON", texts::kBackupCaption, kTab | BS_AUTOCHECKBOX, 0, 112, 112, 145, 17, ChkBackup, font_);
    // Below the other boxes, left of the buttons; on unless the author asks
    // for the whole re-encode.
    losslessCheck_ =
        Child(L"BUTTON", texts::kLosslessCaption, kTab | BS_AUTOCHECKBOX, 0, 112, 156, 145, 17, ChkLossless, font_);
    cancelButton_ =
        Child(L"BUTTON", texts::kCancelCaption, kTab | BS_PUSHBUTTON, 0, 366, 168, 75, 25, Button3, font_);
    // Up-downs without UDS_ALIGNRIGHT keep their designed place beside the
    // edit; UDS_SETBUDDYINT writes the position into it; no UDS_WRAP.
    const DWORD upDownStyle = kTab | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
    // Left 153 is the quality edit's 112 plus its width 41: the up-down sits against the edit's
    // right edge, as UpDown2 does at 268 plus 30.
    qualityUpDown_ = Child(UPDOWN_CLASSW, "", upDownStyle, 0, 153, 48, 15, 20, UpDown1, font_);
    jpegDifferenceCheck_ = Child(L"BUTTON", texts::kJpegDifferenceCaption, kTab | BS_AUTOCHECKBOX, 0, 112, 134, 153,
                                 17, ChkJpegSave, font_);
    // Starts disabled to match the unchecked ChkJpegSave box; ChkJpegSaveClick enables it together
    // with its up-down.
    differenceQualityEdit_ = Child(L"EDIT", quality.c_str(), kTab | ES_AUTOHSCROLL | WS_DISABLED, WS_EX_CLIENTEDGE,
                                   268, 132, 30, 20, EdtQuality2, font_);
    differenceQualityUpDown_ = Child(UPDOWN_CLASSW, "", upDownStyle | WS_DISABLED, 0, 298, 132, 15, 20, UpDown2, font_);
    for (auto [upDown, edit] : {std::pair{qualityUpDown_, qualityEdit_},
                                std::pair{differenceQualityUpDown_, differenceQualityEdit_}}) {
        SendMessageW(upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
        // The range is 1 to 100; the edits still accept any typed text, which CheckSettings
        // judges.
        SendMessageW(upDown, UDM_SETRANGE32, 1, 100);
        SendMessageW(upDown, UDM_SETPOS32, 0, texts::kDefaultPackageQuality);
    }
    SendMessageW(backupCheck_, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(losslessCheck_, BM_SETCHECK, BST_CHECKED, 0);

    Label(texts::kDistributionFileLabel, 9, 18, font_);
    Label(texts::kDistributionFileNote, 11, 32, noteFont_);
    Label(texts::kQualityLabel, 10, 52, font_);
    Label(texts::kQualityRangeNote, 173, 52, noteFont_);
    Label(texts::kPromptLabel, 15, 83, font_);
    // The range note again, right of the difference quality up-down.
    Label(texts::kQualityRangeNote, 317, 136, noteFont_);
}

// Resets both flags so each showing starts unanswered; the loop dispatches messages for every
// window of the thread, not only the dialog's.
void TForm2::FormCreate() {
    vars_.SettingsAccepted = false;
    closed_ = false;
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    SetFocus(distributionFileEdit_);
    MSG message;
    while (!closed_) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            // A quit message before the dialog closed: pass it on to the
            // main loop, which must end too.
            if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
            // Reached on a quit message and on a GetMessageW failure alike; only the quit message
            // is posted again.
            vars_.TerminateRequested = true;
            break;
        }
        if (IsDialogMessageW(window_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool TForm2::Checked(HWND box) const { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TForm2::Button1Click() {
    // The save dialog starts from the name typed so far.
    std::wstring typed = Wide(TextOf(distributionFileEdit_));
    // Room for the longest extended path; the copy keeps the last slot for the terminating zero.
    std::vector<wchar_t> file(32768, L'\0');
    typed.copy(file.data(), std::min(typed.size(), file.size() - 1));
    // The filter: description and pattern, each ending in a zero, and a final
    // zero after the last pair.
    std::wstring filter = Wide(texts::kSaveDialogFilter);
    filter.push_back(L'\0');
    filter += L"*.exe";
    // This zero ends the pattern; the string's own terminator returned by c_str supplies the final
    // one.
    filter.push_back(L'\0');
    const std::wstring title = Wide(texts::kSaveDialogTitle);
    OPENFILENAMEW request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = window_;
    request.lpstrFilter = filter.c_str();
    request.nFilterIndex = 1;
    request.lpstrFile = file.data();
    request.nMaxFile = static_cast<DWORD>(file.size());
    request.lpstrTitle = title.c_str();
    request.lpstrDefExt = L"exe";
    // OFN_NOCHANGEDIR keeps the process's current folder, which Button2Click passes on as the
    // folder the file list shows.
    request.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    // On Cancel the buffer is ignored and the edit keeps what was typed.
    if (GetSaveFileNameW(&request)) SetWindowTextW(distributionFileEdit_, file.data());
}

void TForm2::ChkJpegSaveClick() {
    const bool on = Checked(jpegDifferenceCheck_);
    EnableWindow(differenceQualityEdit_, on);
    EnableWindow(differenceQualityUpDown_, on);
}

void TForm2::Button2Click() {
    SettingsInput input;
    const std::string typed = TextOf(distributionFileEdit_);
    // The typed name is converted by CorePath; the error text below uses the name exactly as
    // typed.
    input.distributionFile = CorePath(Wide(typed));
    // Both qualities go over as text; CheckSettings parses and range-checks them.
    input.quality = TextOf(qualityEdit_);
    input.quality2 = TextOf(differenceQualityEdit_);
    input.prompt = TextOf(promptEdit_);
    input.backup = Checked(backupCheck_);
    input.lossless = Checked(losslessCheck_);
    input.jpegSave = Checked(jpegDifferenceCheck_);

    const SettingsCheck check = CheckSettings(input);
    // A rejected setting shows the message chosen for its verdict, and the dialog stays open for
    // correction.
    if (check.verdict != SettingsVerdict::Accepted) {
        const MessageSpec message = SettingsMessage(check.verdict);
        ShowMessage(window_, message.text, texts::kErrorCaption, message.flags);
        return;
    }
    // The file list has made the folder it shows the current one.
    if (StartPackage(check.settings, vars_, log_, platform::CurrentFolder()) != StartResult::Started) {
        ShowMessage(window_, typed + texts::kCannotCreateSuffix, texts::kErrorCaption, texts::kBoxStop);
        return;
    }
    // Set before FormClose, so FormClose does not request the program's end.
    vars_.SettingsAccepted = true;
    FormClose();
}

// Cancel closes with SettingsAccepted still false, so the program is asked to end.
void TForm2::Button3Click() { FormClose(); }

void TForm2::FormClose() {
    if (!vars_.SettingsAccepted) vars_.TerminateRequested = true;
    // The dialog hides in either case and stays until the program ends.
    ShowWindow(window_, SW_HIDE);
    closed_ = true;
}

LRESULT CALLBACK TForm2::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    // WM_NCCREATE arrives inside CreateWindowExW, before any message that needs the object; it
    // stores the this pointer passed in BuildDesign.
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(l);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto *self = reinterpret_cast<TForm2 *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr || self->window_ != window) return DefWindowProcW(window, message, w, l);
    LRESULT result = 0;
    // An exception in a handler is reported and leaves result at 0.
    Reporting(window, [&] { result = self->OnMessage(message, w, l); });
    return result;
}

LRESULT TForm2::OnMessage(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(w)) {
        case Button1: Button1Click(); return 0;
        case Button2: Button2Click(); return 0;
        case Button3: Button3Click(); return 0;
        case ChkJpegSave:
            if (HIWORD(w) == BN_CLICKED) ChkJpegSaveClick();
            return 0;
        default: return 0;  // IDOK and IDCANCEL from Return and Escape: nothing
        }
    // The title bar's close and Alt+F4 take the same path as Cancel instead of DefWindowProcW,
    // which would destroy the window.
    case WM_CLOSE: FormClose(); return 0;
    default: return DefWindowProcW(window_, message, w, l);
    }
}

}  // namespace zelforge::win32
