#pragma once

// What the result window shows on every system: its captions and texts, its
// font, its designed size and how it grows for a text longer than the
// designed ones. The windows measure the text in their own toolkit and put
// their controls where this says.
namespace zelfin::result_view {

inline constexpr const char *kErrorCaption = "ｴﾗｰ";
inline constexpr const char *kDoneCaption = "完了";
// Label1's text until an outcome replaces it.
inline constexpr const char *kInitialText = "更新しました。";
inline constexpr const char *kButtonText = "OK";
inline constexpr const char *kFontFace = "ＭＳ Ｐゴシック";
inline constexpr int kFontPixels = 12;

// Asked (Yes and No, question icon) when the chosen folder already holds
// what the package writes and the old files are kept beside it: はい puts
// them back, いいえ ends the program with nothing changed.
inline constexpr const char *kRestoreQuestion =
    "このﾌｫﾙﾀﾞのﾌｧｲﾙは既にこのﾊﾟｯｹｰｼﾞで更新されています。\nﾊﾞｯｸｱｯﾌﾟから更新前のﾌｧｲﾙに戻しますか?";
inline constexpr const char *kRestoreCaption = "確認";

inline constexpr int kClientWidth = 209;
inline constexpr int kClientHeight = 88;
inline constexpr int kTextLeft = 16;
inline constexpr int kTextTop = 16;
inline constexpr int kButtonLeft = 120;
inline constexpr int kButtonTop = 48;
inline constexpr int kButtonWidth = 75;
inline constexpr int kButtonHeight = 25;

struct Layout {
    int clientWidth = kClientWidth;
    int clientHeight = kClientHeight;
    int buttonLeft = kButtonLeft;
    int buttonTop = kButtonTop;
};

// The window for a text measuring textWidth x textHeight pixels in the
// window's font: the designed size while the text fits it; otherwise wider
// and deeper so that nothing is cut, with the same margin right of the text
// as left of it, at least 8 pixels between the text and OK, and OK kept at
// its designed distance from the bottom right corner.
[[nodiscard]] Layout LayoutFor(int textWidth, int textHeight);

}  // namespace zelfin::result_view
