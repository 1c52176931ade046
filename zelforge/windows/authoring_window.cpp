#include "zelforge/windows/authoring_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cwctype>
#include <memory>
#include <optional>
#include <vector>

#include "imagelib/gra.h"
#include "package/package_files.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/win32/window_class.h"
#include "zelfin/windows/progress_window.h"
#include "zelforge/core/begin_marking.h"
#include "zelforge/core/finish_package.h"
#include "zelforge/core/record_entry.h"
#include "zelforge/core/result_hashes.h"
#include "zelforge/core/texts.h"
#include "zelforge/core/top_strip_layout.h"
#include "zelforge/windows/clipboard_picture.h"
#include "zelforge/windows/message_boxes.h"
#include "zelforge/windows/window_parts.h"

namespace zelforge::win32 {

namespace {

// Menu items and controls, named by their designed names.
enum ControlId : int {
    Paste1 = 201,
    Detect1,
    Finish1,
    N3,
    FileListBox1 = 301,
    DirectoryListBox1,
    DriveComboBox1,
    Memo1,
    Button1,
    Button2,
    ScrollBox1,
    StatusBar1,
};

constexpr wchar_t kClassName[] = L"TForm1";
constexpr wchar_t kImageAreaClass[] = L"TScrollBox";
using namespace authoring_design;
// The drive box's list when dropped down.
constexpr int kDriveListHeight = 200;
// One step of the image area's scroll arrows and of the mouse wheel.
constexpr int kScrollStep = 16;

ControlRect RectOf(HWND control, HWND parent) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

bool EndsWithJpg(const std::wstring &name) {
    // The mask "*.jpg", whatever the letter case, as the Windows file search
    // matches it; checked here so that a long ".jpeg" name, which the search
    // also matches through its short name, stays out.
    return name.size() > 4 && CompareStringOrdinal(name.c_str() + name.size() - 4, 4, L".jpg", 4, TRUE) == CSTR_EQUAL;
}

bool LessIgnoringCase(const std::wstring &a, const std::wstring &b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_LESS_THAN;
}

std::wstring CurrentFolderWide() {
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(length, L'\0');
    const DWORD got = GetCurrentDirectoryW(length, folder.data());
    folder.resize(got);
    return folder;
}

// Names in folder: the sub-folders, or the files, sorted as Windows users
// see them (ignoring case).
std::vector<std::wstring> ListFolder(const std::wstring &folder, bool folders) {
    std::vector<std::wstring> names;
    std::wstring pattern = folder;
    if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (name == L"." || name == L"..") continue;
        if (folders ? isFolder : (!isFolder && EndsWithJpg(name))) names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end(), LessIgnoringCase);
    return names;
}

std::wstring ListItemText(HWND list, int index) {
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == LB_ERR) return {};
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT got = SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(got == LB_ERR ? 0 : static_cast<size_t>(got));
    return text;
}

DWORD WINAPI ExplorerThread(void *parameter) {
    std::unique_ptr<std::wstring> folder(static_cast<std::wstring *>(parameter));
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"explore", folder->c_str(), nullptr, nullptr, SW_SHOW)) <= 32)
        ShellExecuteW(nullptr, L"open", folder->c_str(), nullptr, nullptr, SW_SHOW);
    CoUninitialize();
    return 0;
}

}  // namespace

void TForm1::StartExplorer(const std::wstring &folder) {
    // ShellExecute may wait for the started program to become idle (Wine
    // waits for Explorer's window, tens of seconds on a cold prefix): on its
    // own thread, so that the completion message answers at once.
    auto *copy = new std::wstring(folder);
    HANDLE thread = CreateThread(nullptr, 0, ExplorerThread, copy, 0, nullptr);
    if (thread == nullptr) {
        delete copy;
        return;
    }
    if (explorerStart_) CloseHandle(explorerStart_);
    explorerStart_ = thread;
}

TForm1::TForm1(HINSTANCE instance, AuthoringVars &vars, Gra &gra, const std::string &toolFolder)
    : vars_(vars), gra_(gra), toolFolder_(toolFolder) {
    BuildDesign(instance);
    libraryBound_ = gra_.LoadFrom(toolFolder);
    if (!libraryBound_) {
        ShowMessage(nullptr, texts::kLibraryMissing, texts::kLibraryMissingCaption, texts::kBoxOk);
        return;
    }
    vars_.PackageFinished = false;
}

TForm1::~TForm1() {
    // The program ends its process directly: give Explorer's start a moment to
    // get going, but never hold the end up for long.
    if (explorerStart_) {
        WaitForSingleObject(explorerStart_, 10000);
        CloseHandle(explorerStart_);
    }
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    if (accelerators_) DestroyAcceleratorTable(accelerators_);
    if (font_) DeleteObject(font_);
}

void TForm1::BuildDesign(HINSTANCE instance) {
    platform::win32::RegisterWindowClass(instance, kClassName, Procedure, {true, true});
    // The image area is painted whole in WM_PAINT; like every class here it
    // has no double-click style, so the second press of a double click
    // arrives as a press like the first.
    platform::win32::RegisterWindowClass(instance, kImageAreaClass, ImageAreaProcedure, {false, false});

    menu_ = CreateMenu();
    HMENU tools = CreatePopupMenu();
    AppendMenuW(tools, MF_STRING | MF_GRAYED, Paste1, (Wide(texts::kPasteCaption) + L"\tCtrl+V").c_str());
    AppendMenuW(tools, MF_STRING | MF_GRAYED, Detect1, Wide(texts::kDetectCaption).c_str());
    AppendMenuW(tools, MF_SEPARATOR, 0, nullptr);  // N2
    AppendMenuW(tools, MF_STRING, Finish1, (Wide(texts::kFinishCaption) + L"\tCtrl+K").c_str());
    AppendMenuW(tools, MF_STRING, N3, Wide(texts::kCancelFinishCaption).c_str());
    AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(tools), Wide(texts::kMenuCaption).c_str());  // File1
    // Short cuts work whichever control has the keyboard; a grayed item's
    // short cut sends nothing.
    ACCEL keys[] = {{FCONTROL | FVIRTKEY, 'V', Paste1}, {FCONTROL | FVIRTKEY, 'K', Finish1}};
    accelerators_ = CreateAcceleratorTableW(keys, 2);

    const int width = Scale(kWindowWidth);
    const int height = Scale(kWindowHeight);
    // Centred on the screen when first shown (poScreenCenter).
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    window_ = CreateWindowExW(0, kClassName, Wide(texts::kMainCaption).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                              x, y, width, height, nullptr, menu_, instance, this);
    font_ = MakeDesignFont(-12);

    const auto child = [&](const wchar_t *kind, const wchar_t *text, DWORD style, DWORD exStyle, int id) {
        HWND control = CreateWindowExW(exStyle, kind, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, window_,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        return control;
    };
    fileList_ = child(L"LISTBOX", L"", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                      WS_EX_CLIENTEDGE, FileListBox1);
    folderList_ = child(L"LISTBOX", L"",
                        WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_WANTKEYBOARDINPUT,
                        WS_EX_CLIENTEDGE, DirectoryListBox1);
    driveBox_ = child(L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, DriveComboBox1);
    logView_ = child(L"EDIT", L"", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                     WS_EX_CLIENTEDGE, Memo1);
    okButton_ = child(L"BUTTON", Wide(texts::kOkCaption).c_str(), WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, 0, Button1);
    // Enabled only while an update image is being marked, like the corners.
    detectButton_ = child(L"BUTTON", Wide(texts::kDetectCaption).c_str(), WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, 0,
                          Button2);
    imageArea_ = CreateWindowExW(0, kImageAreaClass, L"", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 0, 0, 0, 0,
                                 window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ScrollBox1)), instance, this);
    instructionLine_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0,
                                       window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(StatusBar1)), instance,
                                       nullptr);
    SendMessageW(instructionLine_, SB_SIMPLE, TRUE, 0);
    SendMessageW(instructionLine_, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(Wide(texts::kStartText).c_str()));

    // The designed sizes the layout starts from; FormResize moves the rest.
    MoveWindow(fileList_, 0, 0, Scale(kFileListWidth), Scale(kTopStripHeight), FALSE);
    MoveWindow(folderList_, Scale(kFileListWidth), 0, Scale(kDirListWidth), Scale(kTopStripHeight), FALSE);
    MoveWindow(driveBox_, Scale(kFileListWidth), 0, Scale(kDirListWidth), Scale(kDriveListHeight), FALSE);
    MoveWindow(okButton_, 0, 0, Scale(kButtonWidth), Scale(kButtonHeight), FALSE);
    MoveWindow(detectButton_, 0, 0, Scale(kDetectButtonWidth), Scale(kButtonHeight), FALSE);

    // The drives Windows has now.
    const DWORD length = GetLogicalDriveStringsW(0, nullptr);
    std::wstring drives(length + 1, L'\0');
    GetLogicalDriveStringsW(length, drives.data());
    for (const wchar_t *drive = drives.c_str(); *drive; drive += wcslen(drive) + 1)
        SendMessageW(driveBox_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(drive));
    DragAcceptFiles(false);
}

void TForm1::ShowAndRun() {
    // The lists start at the process's current folder; their first read puts
    // the window in its first phase.
    ReadCurrentFolder();
    RECT client{};
    GetClientRect(window_, &client);
    SendMessageW(window_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
    SetForegroundWindow(window_);
    SetFocus(fileList_);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Alt+F4 is the window's close command wherever the keyboard is: a
        // drop-down list takes F4 for itself (Wine's also with Alt).
        if (message.message == WM_SYSKEYDOWN && message.wParam == VK_F4 &&
            (message.hwnd == window_ || IsChild(window_, message.hwnd))) {
            SendMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
            continue;
        }
        if (accelerators_ && TranslateAcceleratorW(window_, accelerators_, &message)) continue;
        // Tab between the controls, as in any Windows window.
        if (IsDialogMessageW(window_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void TForm1::AddLogLine(const std::string &utf8) {
    std::wstring line = Wide(utf8);
    // The folder line shows the folder as Windows users write it.
    const std::wstring prefix = Wide(texts::kFolderLogPrefix);
    if (line.rfind(prefix, 0) == 0) std::replace(line.begin() + static_cast<std::ptrdiff_t>(prefix.size()), line.end(), L'/', L'\\');
    const int end = GetWindowTextLengthW(logView_);
    if (end > 0) line.insert(0, L"\r\n");
    SendMessageW(logView_, EM_SETSEL, static_cast<WPARAM>(end), end);
    SendMessageW(logView_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
}

void TForm1::DragAcceptFiles(bool accept) { ::DragAcceptFiles(window_, accept ? TRUE : FALSE); }

void TForm1::ApplyPhase(IntakePhase phase) {
    const PhaseControls controls = ControlsFor(phase);
    vars_.AuthoringState = controls.state;
    pasteEnabled_ = controls.pasteEnabled;
    EnableMenuItem(menu_, Paste1, MF_BYCOMMAND | (controls.pasteEnabled ? MF_ENABLED : MF_GRAYED));
    DragAcceptFiles(controls.dropsAccepted);
    if (controls.okEnabled) EnableWindow(okButton_, *controls.okEnabled);
    const bool marking = phase == IntakePhase::Marking;
    EnableWindow(detectButton_, marking);
    EnableMenuItem(menu_, Detect1, MF_BYCOMMAND | (marking ? MF_ENABLED : MF_GRAYED));
    if (phase == IntakePhase::NothingSelected || phase == IntakePhase::OldSelected) detected_.Clear();
    ShowInstruction(controls.instruction);
}

void TForm1::ReadCurrentFolder() {
    const std::wstring folder = CurrentFolderWide();
    SendMessageW(folderList_, WM_SETREDRAW, FALSE, 0);
    SendMessageW(folderList_, LB_RESETCONTENT, 0, 0);
    folderTargets_.clear();
    // The folder shown, then the way up (none at a drive's root), then the
    // sub-folders; double click or Return enters one.
    SendMessageW(folderList_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    folderTargets_.push_back({});
    std::wstring base = folder;
    if (!base.empty() && base.back() != L'\\') base += L'\\';
    const bool atRoot = folder.size() <= 3 && folder.size() >= 2 && folder[1] == L':';
    if (!atRoot) {
        SendMessageW(folderList_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"  .."));
        folderTargets_.push_back(base + L"..");
    }
    for (const std::wstring &name : ListFolder(folder, true)) {
        SendMessageW(folderList_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>((L"  " + name).c_str()));
        folderTargets_.push_back(base + name);
    }
    SendMessageW(folderList_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(folderList_, nullptr, TRUE);

    SendMessageW(fileList_, WM_SETREDRAW, FALSE, 0);
    SendMessageW(fileList_, LB_RESETCONTENT, 0, 0);
    for (const std::wstring &name : ListFolder(folder, false))
        SendMessageW(fileList_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SendMessageW(fileList_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(fileList_, nullptr, TRUE);

    // The drive box follows the folder's drive.
    const LRESULT count = SendMessageW(driveBox_, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t item[8] = {};
        if (SendMessageW(driveBox_, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) >= 8) continue;
        SendMessageW(driveBox_, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
        if (!folder.empty() && towupper(item[0]) == towupper(folder[0]))
            SendMessageW(driveBox_, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    }
    // After a read nothing is selected, and the change is reported.
    lastSelection_ = -2;
    FileListBox1Change();
}

void TForm1::EnterFolder(const std::wstring &folder) {
    if (folder.empty()) return;
    if (!SetCurrentDirectoryW(folder.c_str())) {
        ShowError(CorePath(folder) + texts::kFolderUnreadableSuffix);
        return;
    }
    ReadCurrentFolder();
}

void TForm1::FolderListEnter() {
    const LRESULT index = SendMessageW(folderList_, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR || static_cast<size_t>(index) >= folderTargets_.size()) return;
    EnterFolder(folderTargets_[static_cast<size_t>(index)]);
}

void TForm1::DriveChosen() {
    const LRESULT index = SendMessageW(driveBox_, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) return;
    const LRESULT length = SendMessageW(driveBox_, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    std::wstring drive(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(driveBox_, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(drive.data()));
    drive.resize(static_cast<size_t>(length));
    const std::wstring shown = CurrentFolderWide();
    // The drive already shown: no change (the open list reports its choice
    // twice, and choosing the same drive moves nothing).
    if (!drive.empty() && !shown.empty() && towupper(drive[0]) == towupper(shown[0])) return;
    // "X:" alone is the drive's own current folder, as the drive box keeps it.
    const std::wstring target = drive.substr(0, 2);
    if (!SetCurrentDirectoryW(target.c_str()) && !SetCurrentDirectoryW(drive.c_str())) {
        // A drive without a medium: back to the folder shown.
        ReadCurrentFolder();
        return;
    }
    ReadCurrentFolder();
}

std::string TForm1::SelectedPath() const {
    const LRESULT index = SendMessageW(fileList_, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR) return {};
    std::string folder = platform::CurrentFolder();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder + CorePath(ListItemText(fileList_, static_cast<int>(index)));
}

void TForm1::FileListBox1Change() {
    const int selection = static_cast<int>(SendMessageW(fileList_, LB_GETCURSEL, 0, 0));
    if (selection == lastSelection_) return;  // the item already selected: no change
    lastSelection_ = selection;
    const std::string path = SelectedPath();
    if (!path.empty()) {
        // A picture that does not decode leaves the shown image empty at its
        // old size.
        shownImage_.SetPicture(platform::BitmapPtr(gra_.LoadPicture(path, 0)));
        PictureChanged();
        ApplyPhase(IntakePhase::OldSelected);
    } else {
        shownImage_.Clear();
        PictureChanged();
        ApplyPhase(IntakePhase::NothingSelected);
    }
}

void TForm1::Paste1Click() {
    if (!pasteEnabled_) return;
    ClipboardOffer offer = ReadClipboard(window_, gra_);
    if (!offer.picture) {
        // A file copied in Explorer goes in as if it had been dropped.
        if (!offer.copiedFile.empty()) {
            WMDropFiles(offer.copiedFile);
            return;
        }
        ShowError(texts::kClipboardNotImage);
        return;
    }
    updateImage_.SetPicture(std::move(offer.picture));
    droppedPath_.clear();
    BeginMarking();
}

void TForm1::WMDropFiles(const std::string &path) {
    // The whole name goes to the library: a name cut short could name
    // another file.
    updateImage_.SetPicture(platform::BitmapPtr(gra_.LoadPicture(path, 1)));
    droppedPath_ = path;
    if (updateImage_.HasPicture()) BeginMarking();
}

void TForm1::BeginMarking() {
    const std::string selected = SelectedPath();
    const MarkingStart verdict = zelforge::BeginMarking(shownImage_, updateImage_, selected, vars_);
    if (verdict != MarkingStart::Started) {
        const std::string name = platform::ExtractFileName(selected);
        ShowError(verdict == MarkingStart::SizeDiffers ? SizeDiffersText(shownImage_, updateImage_)
                                                       : MarkingRefusalText(verdict, name));
        return;
    }
    PictureChanged();
    ApplyPhase(IntakePhase::Marking);
}

void TForm1::ShowInstruction(const std::string &text) {
    SendMessageW(instructionLine_, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(Wide(text).c_str()));
}

void TForm1::Image1MouseDown(PressedButton button, int x, int y) {
    const std::optional<bool> ok = MarkingPress(vars_, shownImage_, updateImage_, button, x, y);
    if (!ok) return;
    detected_.DrawOutlines(shownImage_);
    EnableWindow(okButton_, *ok);
    ShowInstruction(MarkingStatusText(vars_));
    InvalidateRect(imageArea_, nullptr, FALSE);
    UpdateWindow(imageArea_);
}

void TForm1::Button1Click() {
    const RecordResult result = RecordEntry(vars_, shownImage_, updateImage_, vars_.Recording, gra_, *this);
    switch (result.verdict) {
    case RecordVerdict::Recorded: {
        // The next detected rectangle of the same update image, if any.
        const std::optional<bool> next = detected_.MarkNext(shownImage_, updateImage_, vars_);
        PictureChanged();
        if (next) {
            ApplyPhase(IntakePhase::Marking);
            EnableWindow(okButton_, *next);
            ShowInstruction(MarkingStatusText(vars_));
        } else {
            if (const auto line = detected_.TakeRecordedLogLine()) AddLogLine(*line);
            ApplyPhase(IntakePhase::EntryRecorded);
        }
        return;
    }
    case RecordVerdict::NotReady: return;
    case RecordVerdict::WorkingFileNotWritten: throw platform::FileCreateError(result.workingFile);
    default: ShowError(RecordFailureText(result, vars_)); return;
    }
}

void TForm1::DetectClick() {
    const std::string selected = SelectedPath();
    bool okEnabled = false;
    const DetectionStart outcome =
        detected_.Start(gra_, selected, droppedPath_, shownImage_, updateImage_, vars_, okEnabled);
    switch (outcome) {
    case DetectionStart::NotMarking: return;
    case DetectionStart::OldUnreadable:
        ShowError(MarkingRefusalText(MarkingStart::OldFileUnreadable, platform::ExtractFileName(selected)));
        return;
    case DetectionStart::NoChange:
        ShowMessage(window_, texts::kNoChangeFound, texts::kDetectMessageCaption, texts::kBoxInformation);
        return;
    case DetectionStart::Marked: break;
    }
    const auto &found = detected_.Rectangles();
    if (found.size() > 1) {
        AddLogLine(std::to_string(found.size()) + texts::kFoundSuffix);
        for (size_t i = 0; i < found.size(); ++i) AddLogLine(DetectedRectangleLogLine(static_cast<int>(i) + 1, found[i]));
    }
    EnableWindow(okButton_, okEnabled);
    ShowInstruction(MarkingStatusText(vars_));
    InvalidateRect(imageArea_, nullptr, FALSE);
    UpdateWindow(imageArea_);
}

void TForm1::Finish1Click() {
    const int answer = ShowMessage(window_, texts::kConfirmFinish, texts::kConfirmCaption, MB_OKCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return;
    // What the recipients' applier will write, worked out with its own
    // step; "作成中" shows when that takes long. The window takes no input
    // meanwhile.
    zelfin::PredictionResult predicted;
    EnableWindow(window_, FALSE);
    try {
        zelfin::win32::RunWithProgressWindow(
            GetModuleHandleW(nullptr),
            [&](zelfin::ApplyObserver &observer) { predicted = PredictPackageResults(vars_, gra_, &observer); },
            texts::kFinishingCaption);
    } catch (...) {
        EnableWindow(window_, TRUE);
        throw;
    }
    EnableWindow(window_, TRUE);
    if (predicted.verdict != zelfin::PredictionVerdict::Predicted) {
        const std::string text = PredictionFailureText(predicted);
        if (!text.empty()) ShowError(text);
        return;
    }
    const auto failedCopies = FinishPackage(vars_, toolFolder_, predicted.results, predicted.splices);
    if (!failedCopies) return;
    // Explorer on the package folder, not waited for: the message below
    // shows while it opens.
    StartExplorer(WindowsPath(vars_.PackageFolder));
    const std::string distributionName = platform::ExtractFileName(vars_.DistributionPath);
    if (failedCopies->empty())
        ShowMessage(window_,
                    CompletionText(distributionName, ApplierSourceFor(distributionName, toolFolder_).windowsMissing,
                                   !predicted.splices.empty(),
                                   platform::IsRegularFile(vars_.PackageFolder + package::kPageName)),
                    texts::kDoneCaption, texts::kBoxInformation);
    else
        ShowError(CopyFailureText(*failedCopies));
    // PackageFinished is set: the close passes without a question.
    SendMessageW(window_, WM_CLOSE, 0, 0);
}

void TForm1::N3Click() { SendMessageW(window_, WM_CLOSE, 0, 0); }

bool TForm1::FormClose() {
    if (vars_.PackageFinished) return true;
    const int answer = ShowMessage(window_, texts::kConfirmCancel, texts::kConfirmCaption, MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES) return false;
    CancelPackage(vars_);
    return true;
}

void TForm1::FormResize() {
    RECT client{};
    GetClientRect(window_, &client);
    SendMessageW(instructionLine_, WM_SIZE, 0, 0);
    RECT status{};
    GetWindowRect(instructionLine_, &status);
    const int statusHeight = status.bottom - status.top;
    // The window aligns its parts first: the top strip along the top at its
    // fixed height, the status bar along the bottom, the image area between.
    TopStrip strip;
    strip.width = client.right;
    strip.height = Scale(kTopStripHeight);
    strip.fileList = RectOf(fileList_, window_);
    strip.dirList = RectOf(folderList_, window_);
    strip.driveBox = RectOf(driveBox_, window_);
    strip.memo = RectOf(logView_, window_);
    strip.button = RectOf(okButton_, window_);
    FormResizeLayout(strip);
    const auto place = [](HWND control, const ControlRect &r) { MoveWindow(control, r.left, r.top, r.width, r.height, TRUE); };
    place(fileList_, strip.fileList);
    place(folderList_, strip.dirList);
    // The drive box's height as a window is its dropped-down list's.
    MoveWindow(driveBox_, strip.driveBox.left, strip.driveBox.top, strip.driveBox.width, Scale(kDriveListHeight), TRUE);
    // A log narrower than nothing is simply not shown.
    ShowWindow(logView_, strip.memo.width > 0 ? SW_SHOW : SW_HIDE);
    if (strip.memo.width > 0) place(logView_, strip.memo);
    place(okButton_, strip.button);
    MoveWindow(detectButton_, strip.button.left + strip.button.width + Scale(kDetectButtonGap), strip.button.top,
               Scale(kDetectButtonWidth), Scale(kButtonHeight), TRUE);
    MoveWindow(imageArea_, 0, strip.height, client.right, std::max(0, static_cast<int>(client.bottom) - strip.height - statusHeight),
               TRUE);
    PictureChanged();
}

void TForm1::PictureChanged() {
    RECT area{};
    GetClientRect(imageArea_, &area);
    // Image1 keeps its size without a picture (105 x 105 before the first).
    const int width = shownImage_.Width();
    const int height = shownImage_.Height();
    scrollX_ = std::clamp(scrollX_, 0, std::max(0, width - static_cast<int>(area.right)));
    scrollY_ = std::clamp(scrollY_, 0, std::max(0, height - static_cast<int>(area.bottom)));
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMax = width - 1;
    info.nPage = static_cast<UINT>(area.right);
    info.nPos = scrollX_;
    SetScrollInfo(imageArea_, SB_HORZ, &info, TRUE);
    info.nMax = height - 1;
    info.nPage = static_cast<UINT>(area.bottom);
    info.nPos = scrollY_;
    SetScrollInfo(imageArea_, SB_VERT, &info, TRUE);
    InvalidateRect(imageArea_, nullptr, FALSE);
    UpdateWindow(imageArea_);
}

void TForm1::Scroll(int bar, WORD request) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(imageArea_, bar, &info);
    int position = info.nPos;
    const int page = static_cast<int>(info.nPage);
    switch (request) {
    case SB_LINEUP: position -= kScrollStep; break;
    case SB_LINEDOWN: position += kScrollStep; break;
    case SB_PAGEUP: position -= page; break;
    case SB_PAGEDOWN: position += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: position = info.nTrackPos; break;
    case SB_TOP: position = 0; break;
    case SB_BOTTOM: position = info.nMax; break;
    default: return;
    }
    position = std::clamp(position, 0, std::max(0, info.nMax - page + 1));
    (bar == SB_HORZ ? scrollX_ : scrollY_) = position;
    PictureChanged();
}

void TForm1::ShowError(const std::string &text) { ShowMessage(window_, text, texts::kErrorCaption, texts::kBoxStop); }

LRESULT CALLBACK TForm1::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(l);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto *self = reinterpret_cast<TForm1 *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr || self->window_ != window || self->imageArea_ == nullptr || self->instructionLine_ == nullptr)
        return DefWindowProcW(window, message, w, l);
    LRESULT result = 0;
    Reporting(window, [&] { result = self->OnMessage(message, w, l); });
    return result;
}

LRESULT TForm1::OnMessage(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_COMMAND: {
        const int id = LOWORD(w);
        const int code = HIWORD(w);
        switch (id) {
        case IDOK:
            // Return, which the dialog manager turns into IDOK: in the folder
            // list it enters the folder chosen.
            if (GetFocus() == folderList_) FolderListEnter();
            return 0;
        case Paste1: Paste1Click(); return 0;
        case Detect1:
        case Button2: DetectClick(); return 0;
        case Finish1: Finish1Click(); return 0;
        case N3: N3Click(); return 0;
        case Button1: Button1Click(); return 0;
        case FileListBox1:
            if (code == LBN_SELCHANGE) FileListBox1Change();
            return 0;
        case DirectoryListBox1:
            if (code == LBN_DBLCLK) FolderListEnter();
            return 0;
        case DriveComboBox1:
            // A choice in the open list ends with CBN_SELENDOK; arrow keys on
            // the closed box only change the selection.
            if (code == CBN_SELENDOK ||
                (code == CBN_SELCHANGE && !SendMessageW(driveBox_, CB_GETDROPPEDSTATE, 0, 0)))
                DriveChosen();
            return 0;
        default: return 0;
        }
    }
    case WM_VKEYTOITEM:
        if (reinterpret_cast<HWND>(l) == folderList_ && LOWORD(w) == VK_RETURN) {
            FolderListEnter();
            return -2;
        }
        return -1;
    case WM_DROPFILES: {
        auto drop = reinterpret_cast<HDROP>(w);
        // The first file, whole, however long its name.
        const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
        std::wstring name(length + 1, L'\0');
        const UINT got = DragQueryFileW(drop, 0, name.data(), length + 1);
        name.resize(got);
        DragFinish(drop);
        if (!name.empty()) WMDropFiles(CorePath(name));
        return 0;
    }
    case WM_CTLCOLORSTATIC:
        // The read-only log keeps a window's white with black text.
        if (reinterpret_cast<HWND>(l) == logView_) {
            auto dc = reinterpret_cast<HDC>(w);
            SetTextColor(dc, RGB(0, 0, 0));
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        }
        return DefWindowProcW(window_, message, w, l);
    case WM_SIZE: FormResize(); return 0;
    case WM_CLOSE:
        if (FormClose()) DestroyWindow(window_);
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window_, message, w, l);
    }
}

LRESULT CALLBACK TForm1::ImageAreaProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(l);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto *self = reinterpret_cast<TForm1 *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr || self->imageArea_ != window) return DefWindowProcW(window, message, w, l);
    LRESULT result = 0;
    Reporting(self->window_, [&] { result = self->OnImageAreaMessage(message, w, l); });
    return result;
}

LRESULT TForm1::OnImageAreaMessage(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(imageArea_, &paint);
        RECT area{};
        GetClientRect(imageArea_, &area);
        // The picture from its top-left pixel, unscaled, moved by the scroll
        // position; the rest the window's background.
        if (const NvBitmap *picture = shownImage_.Picture()) {
            DrawPicture(dc, *picture, -scrollX_, -scrollY_);
            ExcludeClipRect(dc, -scrollX_, -scrollY_, picture->width - scrollX_, picture->height - scrollY_);
        }
        FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
        EndPaint(imageArea_, &paint);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: PictureChanged(); return 0;
    case WM_HSCROLL: Scroll(SB_HORZ, LOWORD(w)); return 0;
    case WM_VSCROLL: Scroll(SB_VERT, LOWORD(w)); return 0;
    case WM_MOUSEWHEEL:
        // With Shift the wheel scrolls sideways, as Windows programs do.
        Scroll((GET_KEYSTATE_WPARAM(w) & MK_SHIFT) ? SB_HORZ : SB_VERT,
               GET_WHEEL_DELTA_WPARAM(w) > 0 ? SB_LINEUP : SB_LINEDOWN);
        return 0;
    case WM_MOUSEHWHEEL: Scroll(SB_HORZ, GET_WHEEL_DELTA_WPARAM(w) > 0 ? SB_LINEDOWN : SB_LINEUP); return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
        // The picture takes the keyboard, so that the wheel scrolls it.
        SetFocus(imageArea_);
        // Picture pixels: the press inside the area plus the scroll position.
        // Presses beside the picture are not on Image1.
        const int x = GET_X_LPARAM(l) + scrollX_;
        const int y = GET_Y_LPARAM(l) + scrollY_;
        if (x < 0 || y < 0 || x >= shownImage_.Width() || y >= shownImage_.Height()) return 0;
        const PressedButton button = message == WM_LBUTTONDOWN   ? PressedButton::Left
                                     : message == WM_RBUTTONDOWN ? PressedButton::Right
                                                                 : PressedButton::Other;
        Image1MouseDown(button, x, y);
        return 0;
    }
    default: return DefWindowProcW(imageArea_, message, w, l);
    }
}

}  // namespace zelforge::win32
