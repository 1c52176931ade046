/*
 * Keeps the scratch names under one mutex so several threads may add or forget them; RemoveScratch
 * deletes each listed name, then empties the list.
 */
#include "zelfin/engine/target_folder.h"

#include <algorithm>
#include <cstdio>

namespace zelfin {

void TargetFolder::AddScratch(const std::string &name) {
    const std::lock_guard<std::mutex> guard(scratchLock_);
    scratch_.push_back(name);
}

void TargetFolder::RemoveScratch() {
    const std::lock_guard<std::mutex> guard(scratchLock_);
    for (const std::string &name : scratch_) Remove(name);
    scratch_.clear();
}

void TargetFolder::KeepScratch(const std::string &name) {
    const std::lock_guard<std::mutex> guard(scratchLock_);
    // Erases every copy of the name; a name not listed changes nothing.
    scratch_.erase(std::remove(scratch_.begin(), scratch_.end(), name), scratch_.end());
}

}  // namespace zelfin
