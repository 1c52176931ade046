#include "platform/ui/application.h"

#include <QtGlobal>
#include <exception>

#include "platform/ui/japanese_translations.h"

namespace platform {

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {
    if (!InstallJapaneseTranslations(*this))
        qWarning("Qt's Japanese translations (qtbase_ja.qm) are not in %s: Qt's own buttons and dialogs "
                 "stay English (scripts/setup.sh installs qt6-translations-l10n)",
                 qUtf8Printable(QtTranslationsFolder()));
}

QString Application::Title() const { return ApplicationTitle(applicationFilePath()); }

bool Application::notify(QObject *receiver, QEvent *event) {
    // Qt must never unwind through its event loop: the handler that threw ends
    // here and the user sees the report, as with the class library.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ShowExceptionReport(*dialogs_, activeWindow(), QString::fromUtf8(e.what()), Title());
    } catch (...) {
        ShowExceptionReport(*dialogs_, activeWindow(), QStringLiteral("?"), Title());
    }
    return false;
}

}  // namespace platform
