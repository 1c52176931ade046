#include "zelforge/core/tool_folder.h"

#include "package/package_files.h"
#include "platform/file.h"
#include "platform/path.h"

namespace zelforge {

std::string ToolFolderOf(const std::string &programFolder, const std::string &installedToolFolder) {
    if (platform::IsRegularFile(programFolder + package::kImageLibraryName)) return programFolder;
    // The prefix is the program folder's parent: cutting the final '/' makes
    // ExtractFilePath stop at the one before it. The root is its own parent.
    std::string bin = programFolder;
    if (!bin.empty() && bin.back() == platform::kPathSeparator) bin.pop_back();
    const std::string prefix = platform::ExtractFilePath(bin);
    return (prefix.empty() ? programFolder : prefix) + installedToolFolder;
}

std::string ToolFolder() { return ToolFolderOf(platform::ExecutableFolder(), ZEL_INSTALLED_TOOL_FOLDER); }

}  // namespace zelforge
