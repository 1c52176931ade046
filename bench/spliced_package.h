#pragma once
#include <string>

class Gra;

namespace bench {

// Gives the lossless package MakeFixture wrote into folder what finishing
// writes beside it: the content list, the result list and the splice
// records, worked out with gra as the authoring tool does. The number of
// files that got a record.
[[nodiscard]] int AddResultsAndSplices(const std::string &folder, int files, const Gra &gra);

}  // namespace bench
