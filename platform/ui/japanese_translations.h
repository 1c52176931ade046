#pragma once
#include <QString>

class QCoreApplication;

namespace platform {

// The interface is Japanese by design, whatever the system locale: what Qt
// draws itself (standard buttons, file dialogs, their questions) must speak
// the same language as the texts of the programs. Loads Qt's own Japanese
// translations ("qtbase_ja" from the translations folder of the Qt build)
// into app and makes Japanese the default locale. Returns false when the
// translation file is missing; the programs then still run, with Qt's
// English texts.
bool InstallJapaneseTranslations(QCoreApplication &app);

// Where the translation file is looked for.
[[nodiscard]] QString QtTranslationsFolder();

}  // namespace platform
