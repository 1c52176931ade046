#include "platform/ui/japanese_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {

QString QtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

bool InstallJapaneseTranslations(QCoreApplication &app) {
    // Dates and sizes in the file dialogs follow the default locale; set it
    // before any dialog exists so nothing shows a mix of languages.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    // Owned by the application, so it lives exactly as long as the
    // translations are in use.
    auto *translator = new QTranslator(&app);
    // By file name, not by locale: the system locale must not pick another
    // language (or none).
    if (!translator->load(QStringLiteral("qtbase_ja"), QtTranslationsFolder())) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace platform
