/*
 * Pins the package folder to an absolute path, opens the empty data file there, then resets the
 * authoring state and writes the header into the control list. PinnedPackageFolder is the one
 * place the folder is worked out, and StartPackage calls it first.
 */
#include "zelforge/core/start_package.h"

#include "package/package_files.h"
#include "platform/path.h"
#include "zelforge/core/texts.h"

namespace zelforge {

std::string PinnedPackageFolder(const std::string &distributionFile, const std::string &currentFolder) {
    std::string folder = platform::ExtractFilePath(distributionFile);
    if (platform::IsAbsolutePath(folder)) return folder;
    std::string base = currentFolder;
    // A separator is added only when it is missing. For example, "/home/u" with "out/x.exe" gives
    // "/home/u/out/", and "/home/u/" does not get a doubled one.
    if (base.empty() || base.back() != platform::kPathSeparator) base += platform::kPathSeparator;
    return base + folder;
}

StartResult StartPackage(const CheckedSettings &settings, AuthoringVars &vars, AuthoringLog &log,
                         const std::string &currentFolder) {
    vars.PackageFolder = PinnedPackageFolder(settings.distributionFile, currentFolder);
    vars.DistributionPath = vars.PackageFolder + platform::ExtractFileName(settings.distributionFile);
    vars.DataFile = std::make_unique<package::DataFileWriter>(vars.PackageFolder + package::kDataFileName);
    if (!vars.DataFile->IsOpen()) {
        // The writer that failed to open is dropped, so DataFile is null when this result is
        // returned.
        vars.DataFile.reset();
        return StartResult::DataFileNotCreated;
    }
    vars.ControlList.Clear();
    log.AddLogLine(texts::kFolderLogPrefix + vars.PackageFolder);
    vars.DataOffset = 0;
    vars.EntryNumber = 1;
    vars.AuthoringState = AuthoringMode::Selecting;
    vars.Recording.jpegQuality = settings.differenceQuality;
    package::AppendHeader(vars.ControlList, settings.promptCp932, settings.qualityCp932, settings.backup,
                          settings.lossless);
    return StartResult::Started;
}

}  // namespace zelforge
