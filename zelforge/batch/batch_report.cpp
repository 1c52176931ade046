/*
 * Draws the batch's progress on an error stream and prints its final table. BatchProgress keeps
 * one redrawn bar line on a terminal. Through lineOpen_ it remembers whether that line is still
 * open, so messages and the end start on a fresh line. Off a terminal it writes one line per
 * picture. PrintBatchTable sums the rows into a total row and sizes the name column to the longest
 * name.
 */
#include "zelforge/batch/batch_report.h"

#include <algorithm>

namespace zelforge {

namespace {

constexpr int kBarWidth = 30;

std::string Share(int64_t part, int64_t whole) {
    char text[32];
    // A zero or negative whole gives "0.00%", and 150 of 1000 gives "15.00%".
    std::snprintf(text, sizeof text, "%.2f%%", whole > 0 ? 100.0 * static_cast<double>(part) / whole : 0.0);
    return text;
}

}  // namespace

void BatchProgress::Done(int number, const std::string &name) {
    if (!terminal_) {
        std::fprintf(err_, "[%d/%d] %s\n", number, total_, name.c_str());
        std::fflush(err_);
        return;
    }
    // Picture 7 of 20 fills 7*30/20 = 10 of the 30 cells; a zero total draws a full bar.
    const int filled = total_ > 0 ? number * kBarWidth / total_ : kBarWidth;
    const std::string bar = std::string(filled, '#') + std::string(kBarWidth - filled, '.');
    // "\033[K" clears what a longer earlier name left on the line.
    std::fprintf(err_, "\r[%s] %d/%d %s\033[K", bar.c_str(), number, total_, name.c_str());
    std::fflush(err_);
    lineOpen_ = true;
}

void BatchProgress::Say(const std::string &japanese, const std::string &english) {
    // An open bar line is ended first so the message does not land on it.
    if (lineOpen_) std::fputc('\n', err_);
    lineOpen_ = false;
    std::fprintf(err_, "%s / %s\n", japanese.c_str(), english.c_str());
    std::fflush(err_);
}

void BatchProgress::Finish() {
    if (lineOpen_) std::fputc('\n', err_);
    lineOpen_ = false;
    std::fflush(err_);
}

void PrintBatchTable(std::FILE *out, const std::vector<BatchRow> &rows) {
    BatchRow total{"total", 0, 0, 0, 0};
    size_t nameWidth = total.name.size();
    for (const BatchRow &row : rows) {
        nameWidth = std::max(nameWidth, row.name.size());
        total.rectangles += row.rectangles;
        total.area += row.area;
        // The total's share is summed area over summed picture area: 100 of 1000 and 0 of 9000
        // give 1.00%, not the rows' mean of 5.00%.
        total.pictureArea += row.pictureArea;
        total.bytes += row.bytes;
    }
    const int w = static_cast<int>(nameWidth);
    std::fprintf(out, "%-*s %10s %8s %12s\n", w, "file", "rectangles", "area", "bytes");
    for (const BatchRow &row : rows)
        std::fprintf(out, "%-*s %10d %8s %12lld\n", w, row.name.c_str(), row.rectangles,
                     Share(row.area, row.pictureArea).c_str(), static_cast<long long>(row.bytes));
    std::fprintf(out, "%-*s %10d %8s %12lld\n", w, total.name.c_str(), total.rectangles,
                 Share(total.area, total.pictureArea).c_str(), static_cast<long long>(total.bytes));
    std::fflush(out);
}

}  // namespace zelforge
