#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zelforge {

// One line of the batch command's table.
struct BatchRow {
    std::string name;
    int rectangles = 0;
    int64_t area = 0;         // pixels covered by the rectangles
    int64_t pictureArea = 0;  // pixels of the picture
    int64_t bytes = 0;        // bytes the rectangles took in the data file
};

// The progress of the batch on standard error: on a terminal one line,
// redrawn in place; otherwise one plain line per picture, for logs.
class BatchProgress {
public:
    BatchProgress(std::FILE *err, bool terminal, int total) : err_(err), terminal_(terminal), total_(total) {}
    // The picture just done, counting from 1.
    void Done(int number, const std::string &name);
    // A message of its own line, kept apart from the redrawn line.
    void Say(const std::string &japanese, const std::string &english);
    // Ends the redrawn line.
    void Finish();

private:
    std::FILE *err_;
    bool terminal_;
    int total_;
    bool lineOpen_ = false;
};

// The table: a header, one row per picture, the totals last.
void PrintBatchTable(std::FILE *out, const std::vector<BatchRow> &rows);

}  // namespace zelforge
