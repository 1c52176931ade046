#include "zelfin/windows/folder_browser.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/win32/wide_path.h"

namespace zelfin::win32 {

namespace {

// Posted to the browser after a selection change has been handled in full:
// the browser writes the selected folder's name into its edit field as part
// of that handling, and only afterwards may it be cleared.
constexpr UINT kClearEdit = WM_APP + 1;
constexpr UINT_PTR kSubclassId = 1;

struct BrowserStart {
    std::wstring folder;  // '\' separators
    bool chosen = false;
    HWND edit = nullptr;
    // Until the user moves, the start folder being selected (the browser may
    // do that late, and more than once) is no choice.
    bool userMoved = false;
};

std::wstring WithBackslashes(std::wstring path) {
    std::replace(path.begin(), path.end(), L'/', L'\\');
    // "C:\photos\" is not what the browser reports: without the last '\'
    // (a drive's root keeps it).
    if (path.size() > 3 && path.back() == L'\\') path.pop_back();
    return path;
}

std::wstring PathOf(LPCITEMIDLIST item) {
    wchar_t path[MAX_PATH] = {};
    return item != nullptr && SHGetPathFromIDListW(item, path) ? std::wstring(path) : std::wstring();
}

// OK follows the edit field: enabled while it names something.
void FollowEdit(HWND browser, const BrowserStart &start) {
    const bool names = start.edit != nullptr && GetWindowTextLengthW(start.edit) > 0;
    SendMessageW(browser, BFFM_ENABLEOK, 0, names ? TRUE : FALSE);
}

LRESULT CALLBACK BrowserSubclass(HWND browser, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR data) {
    auto *start = reinterpret_cast<BrowserStart *>(data);
    if (message == kClearEdit) {
        SetWindowTextW(start->edit, L"");
        FollowEdit(browser, *start);
        return 0;
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(browser, BrowserSubclass, kSubclassId);
    const LRESULT result = DefSubclassProc(browser, message, wParam, lParam);
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE && reinterpret_cast<HWND>(lParam) == start->edit)
        FollowEdit(browser, *start);
    return result;
}

int CALLBACK BrowserEvent(HWND browser, UINT message, LPARAM param, LPARAM data) {
    auto *start = reinterpret_cast<BrowserStart *>(data);
    if (message == BFFM_INITIALIZED) {
        if (!start->folder.empty()) {
            SendMessageW(browser, BFFM_SETEXPANDED, TRUE, reinterpret_cast<LPARAM>(start->folder.c_str()));
            SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(start->folder.c_str()));
        }
        if (!start->chosen) {
            start->edit = FindWindowExW(browser, nullptr, L"Edit", nullptr);
            SetWindowSubclass(browser, BrowserSubclass, kSubclassId, reinterpret_cast<DWORD_PTR>(start));
            PostMessageW(browser, kClearEdit, 0, 0);
        }
    } else if (message == BFFM_SELCHANGED && !start->chosen && !start->userMoved) {
        if (CompareStringOrdinal(PathOf(reinterpret_cast<LPCITEMIDLIST>(param)).c_str(), -1,
                                 start->folder.c_str(), -1, TRUE) == CSTR_EQUAL) {
            PostMessageW(browser, kClearEdit, 0, 0);
        } else {
            start->userMoved = true;
        }
    }
    return 0;
}

}  // namespace

std::string BrowseForFolder(HWND owner, const std::string &titleUtf8, const PromptStart &start) {
    const std::wstring title = platform::win32::WidePath(titleUtf8);
    BrowserStart browserStart;
    browserStart.folder = WithBackslashes(platform::win32::WidePath(start.folder));
    browserStart.chosen = start.holdsPictures;
    wchar_t displayName[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pszDisplayName = displayName;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
    info.lpfn = BrowserEvent;
    info.lParam = reinterpret_cast<LPARAM>(&browserStart);
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (!chosen) return {};
    const std::wstring path = PathOf(chosen);
    CoTaskMemFree(chosen);
    if (path.empty()) return {};
    std::string utf8 = platform::win32::Utf8Path(path);
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    return utf8;
}

}  // namespace zelfin::win32
