/*
 * Builds the review page as one string: a summary table, the skipped messages, a key hint, one
 * section per changed pair, then the inline style and script. Small helpers format numbers and
 * embed JPEG bytes as base64 data URLs. The script marks one pair section as current and moves it
 * with the keys; each crop's slider sets the width of the overlay that shows the old picture.
 */
#include "zelforge/batch/review_page.h"

#include <string_view>

#include "zelforge/core/html_text.h"

namespace zelforge {

namespace {

// Plain digits for attributes and SVG coordinates, where the separators Grouped adds would not
// parse.
std::string Number(int64_t value) { return std::to_string(value); }

// "1 234 567" is easier to read than "1234567".
std::string Grouped(int64_t value) {
    std::string digits = std::to_string(value);
    // Walks from the right, so an insertion never shifts the positions still to come: 1234567 has
    // 7 digits, a comma goes at 4 ("1234,567"), then at 1 ("1,234,567"), and -2 ends the loop.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
    return digits;
}

std::string Picture(const std::vector<uint8_t> &jpeg, const std::string &alt) {
    // An empty byte string is an encode that failed: the alt text is shown in its place.
    if (jpeg.empty()) return "<span class=\"missing\">" + HtmlEscaped(alt) + "</span>";
    return "<img alt=\"" + HtmlEscaped(alt) + "\" src=\"data:image/jpeg;base64," + Base64(jpeg) + "\">";
}

// A thumbnail with the rectangles drawn over it in the picture's own
// coordinates: the SVG's view box is the whole picture.
std::string OutlinedView(const ReviewedPair &pair, const std::vector<uint8_t> &jpeg, const char *caption) {
    // The frame is sized in thumbnail pixels and the SVG is stretched over it with no aspect ratio
    // kept, so rectangles given in picture pixels land on the thumbnail at any scale.
    std::string html = "<figure><div class=\"frame\" style=\"width:" + Number(pair.pictures.thumbnailWidth) +
                       "px;height:" + Number(pair.pictures.thumbnailHeight) + "px\">" + Picture(jpeg, caption) +
                       "<svg viewBox=\"0 0 " + Number(pair.width) + " " + Number(pair.height) +
                       "\" preserveAspectRatio=\"none\">";
    for (const ChangeRect &r : pair.rectangles)
        html += "<rect x=\"" + Number(r.x) + "\" y=\"" + Number(r.y) + "\" width=\"" + Number(r.width) +
                "\" height=\"" + Number(r.height) + "\"/>";
    return html + "</svg></div><figcaption>" + caption + "</figcaption></figure>";
}

std::string RectangleText(const ChangeRect &r) {
    return Number(r.width) + "×" + Number(r.height) + " (" + Number(r.x) + "," + Number(r.y) + ")";
}

std::string PairSection(const ReviewedPair &pair, size_t index) {
    // Pairs are numbered from 1 both in the id and in the heading.
    std::string html = "<section class=\"pair\" id=\"pair-" + Number(static_cast<int64_t>(index) + 1) + "\">";
    html += "<h2>" + Number(static_cast<int64_t>(index) + 1) + ". " + HtmlEscaped(pair.name) + " <small>" +
            Number(pair.width) + "×" + Number(pair.height) + "、矩形 " +
            Number(static_cast<int64_t>(pair.rectangles.size())) + " 個、" + Grouped(pair.bytes) +
            " バイト</small></h2>";
    html += "<div class=\"views\">" + OutlinedView(pair, pair.pictures.oldThumbnail, "元の画像") +
            OutlinedView(pair, pair.pictures.newThumbnail, "新しい画像") +
            OutlinedView(pair, pair.pictures.difference, "差分") + "</div>";
    html += "<table class=\"rects\"><tr><th>#</th><th>大きさ (位置)</th><th>面積</th></tr>";
    for (size_t k = 0; k < pair.rectangles.size(); ++k)
        html += "<tr><td>" + Number(static_cast<int64_t>(k) + 1) + "</td><td>" + RectangleText(pair.rectangles[k]) +
                "</td><td>" + Grouped(pair.rectangles[k].Area()) + "</td></tr>";
    html += "</table>";
    for (size_t k = 0; k < pair.pictures.crops.size(); ++k) {
        const PairReview::Crop &crop = pair.pictures.crops[k];
        // The crop's sides are scaled by one factor, so comparing widths is enough to tell a
        // reduced crop.
        const bool reduced = crop.width != crop.rect.width;
        // The new picture lies underneath and the old one in the .before overlay on top, which
        // starts at 50% to match the slider's value of 50. The script finds the overlay through
        // the slider's previous sibling, so the slider must follow the compare div directly.
        html += "<figure class=\"crop\"><div class=\"compare\" style=\"width:" + Number(crop.width) +
                "px;height:" + Number(crop.height) + "px\">" + Picture(crop.newPixels, "新") +
                "<div class=\"before\" style=\"width:50%\">" + Picture(crop.oldPixels, "元") + "</div></div>" +
                "<input type=\"range\" class=\"slider\" min=\"0\" max=\"100\" value=\"50\" style=\"width:" +
                Number(crop.width) + "px\" aria-label=\"元と新の境\">" + "<figcaption>矩形 " +
                Number(static_cast<int64_t>(k) + 1) + ": " + RectangleText(crop.rect) +
                (reduced ? "、縮小して表示" : "") + "　左: 元の画像　右: 新しい画像</figcaption></figure>";
    }
    return html + "</section>";
}

// The SVG outlines use a non-scaling stroke, so they stay 2 pixels wide however much the view box
// is stretched.
constexpr const char *kStyle = R"(
body{font-family:sans-serif;margin:0 1.5em 3em;background:#f4f4f4;color:#222}
h1{font-size:1.4em}h2{font-size:1.1em;margin:0 0 .5em}h2 small{font-weight:normal;color:#555}
table{border-collapse:collapse;margin:.5em 0}td,th{border:1px solid #bbb;padding:.2em .6em;text-align:left}
.summary th{background:#e4e4e4}
.pair{background:#fff;border:2px solid #ddd;border-radius:6px;padding:1em;margin:1em 0}
.pair.current{border-color:#1a6fd8}
.views{display:flex;flex-wrap:wrap;gap:1em}
figure{margin:0}figcaption{font-size:.9em;color:#444;margin-top:.3em}
.frame{position:relative;background:#ccc}.frame img,.frame svg{position:absolute;left:0;top:0;width:100%;height:100%}
.frame rect{fill:none;stroke:#ff0;stroke-width:2px;vector-effect:non-scaling-stroke;outline:1px solid #000}
.crop{margin:1em 0}.compare{position:relative;overflow:hidden;background:#ccc}
.compare img{display:block;position:absolute;left:0;top:0}
.before{position:absolute;left:0;top:0;height:100%;overflow:hidden;border-right:2px solid #ff0}
.slider{display:block;margin:.4em 0 0}.missing{color:#a00}
.keys{color:#555;font-size:.9em}
)";

// current starts at -1, so the first j shows pair 1; k from there asks for -2, which show clamps
// to 0. Keys typed into an input (the sliders) are left alone, so the arrow keys still move a
// slider that has focus.
constexpr const char *kScript = R"(
(function () {
  var pairs = Array.prototype.slice.call(document.querySelectorAll('section.pair'));
  var current = -1;
  function show(i) {
    if (pairs.length === 0) return;
    i = Math.max(0, Math.min(pairs.length - 1, i));
    if (current >= 0) pairs[current].classList.remove('current');
    current = i;
    pairs[i].classList.add('current');
    pairs[i].scrollIntoView({block: 'start'});
    document.body.setAttribute('data-current', String(i + 1));
  }
  document.addEventListener('keydown', function (e) {
    if (e.target && e.target.tagName === 'INPUT') return;
    if (e.key === 'j' || e.key === 'ArrowDown' || e.key === 'n') { show(current + 1); e.preventDefault(); }
    if (e.key === 'k' || e.key === 'ArrowUp' || e.key === 'p') { show(current - 1); e.preventDefault(); }
  });
  document.querySelectorAll('input.slider').forEach(function (slider) {
    var before = slider.previousElementSibling.querySelector('.before');
    slider.addEventListener('input', function () { before.style.width = slider.value + '%'; });
  });
})();
)";

}  // namespace

// Each three bytes become four digits of six bits each.
std::string Base64(const std::vector<uint8_t> &bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // The exact output length: 4 bytes give (4 + 2) / 3 * 4 = 8 characters, one full group and one
    // padded one.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Runs only while three whole bytes remain; the one or two left over are handled below.
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += kDigits[v & 63];
    }
    // One leftover byte gives two digits and "=="; two give three digits and "=".
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const uint32_t v = (uint32_t{bytes[i]} << 16) | (two ? uint32_t{bytes[i + 1]} << 8 : 0);
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += two ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Every pair passed in is a changed one, so pairs.size() is the changed-pair count; the rectangles
// are totalled over them.
std::string ReviewPageHtml(const ReviewSummary &summary, const std::vector<ReviewedPair> &pairs) {
    int64_t rectangles = 0;
    for (const ReviewedPair &pair : pairs) rectangles += static_cast<int64_t>(pair.rectangles.size());
    // The policy allows only data: images and inline style and script, which is all the page
    // embeds.
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\">"
        // Nothing may be fetched: the page works from a file, offline.
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:; "
        "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">"
        "<title>ﾊﾟｯｹｰｼﾞの確認</title><style>";
    html += kStyle;
    html += "</style></head><body><header><h1>ﾊﾟｯｹｰｼﾞの確認</h1><table class=\"summary\">";
    html += "<tr><th>比較した組</th><td>" + Number(summary.comparedPairs) + "</td></tr>";
    html += "<tr><th>変更のあった組</th><td>" + Number(static_cast<int64_t>(pairs.size())) + "</td></tr>";
    html += "<tr><th>変更のなかった組</th><td>" + Number(summary.unchangedPairs) + "</td></tr>";
    html += "<tr><th>矩形</th><td>" + Number(rectangles) + "</td></tr>";
    html += "<tr><th>スキップした画像</th><td>" + Number(static_cast<int64_t>(summary.skipped.size())) + "</td></tr>";
    // An empty folder means no package was made, so no size is shown.
    html += "<tr><th>ﾊﾟｯｹｰｼﾞ</th><td>" +
            (summary.packageFolder.empty()
                 ? std::string("作成していません")
                 : HtmlEscaped(summary.packageFolder) + " (" + Grouped(summary.packageBytes) + " バイト)") +
            "</td></tr></table>";
    if (!summary.skipped.empty()) {
        html += "<h2>スキップした画像</h2><ul class=\"skipped\">";
        for (const std::string &message : summary.skipped) html += "<li>" + HtmlEscaped(message) + "</li>";
        html += "</ul>";
    }
    html += "<p class=\"keys\">j または ↓: 次の組　k または ↑: 前の組　"
            "つまみを動かすと元の画像と新しい画像を見比べられます</p></header>";
    // The script comes after the sections so that its query finds them all when it runs.
    for (size_t i = 0; i < pairs.size(); ++i) html += PairSection(pairs[i], i);
    html += "<script>";
    html += kScript;
    html += "</script></body></html>\n";
    return html;
}

}  // namespace zelforge
