#pragma once
#include <string>

namespace bench {

[[nodiscard]] std::string FileName(int i);

inline constexpr int kPackageQuality = 94;

// Writes `files` old JPEGs (photo-like, q90 4:2:0) into folder/originals and
// a package with `entriesPerFile` 200 x 150 BMP blocks over each into
// folder/package (zelfin.ini, zelfin.dat; backups off). With lossless the
// header asks for lossless patching.
void MakeFixture(const std::string &folder, int width, int height, int files, int entriesPerFile,
                 bool lossless = false);

// A fresh copy of folder/originals as folder/target/, so every round
// patches the same pictures; its path with '/'.
[[nodiscard]] std::string FreshTargets(const std::string &folder);

}  // namespace bench
