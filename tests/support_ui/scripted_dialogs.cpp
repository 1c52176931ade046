/*
 * Stands in for modal dialogs: each call records its arguments, then pops the next scripted answer
 * or a fallback. Next is the shared queue step.
 */
#include "tests/support_ui/scripted_dialogs.h"

namespace testsupport {

namespace {

// Takes answers front first, so each is used once; an empty queue gives the fallback.
template <typename T>
T Next(std::deque<T> &answers, T fallback) {
    if (answers.empty()) return fallback;
    T answer = answers.front();
    answers.pop_front();
    return answer;
}

}  // namespace

int ScriptedDialogs::MessageBox(QWidget *, const QString &text, const QString &caption, int flags) {
    const Message message{text, caption, flags};
    messages.push_back(message);
    // The message is recorded before onMessage runs, so the callback already sees it in messages.
    if (onMessage) onMessage(message);
    // A yes/no question defaults to Yes, any other flags to OK.
    const int fallback = flags == platform::kMbYesNoQuestion ? platform::kIdYes : platform::kIdOk;
    return Next(messageAnswers, fallback);
}

QString ScriptedDialogs::BrowseForFolder(QWidget *, const QString &title, const QString &startFolder,
                                         platform::FolderStart start) {
    folderTitles.push_back(title);
    folderStarts.push_back(startFolder);
    folderStartChoices.push_back(start);
    return Next(folderAnswers, QString());
}

QString ScriptedDialogs::SaveFileName(QWidget *, const platform::SaveDialogRequest &request) {
    saveRequests.push_back(request);
    return Next(saveAnswers, QString());
}

// Only recorded; no folder is opened.
void ScriptedDialogs::OpenFolder(const QString &folder) { openedFolders.push_back(folder); }

}  // namespace testsupport
