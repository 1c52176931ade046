/*
 * ResolveTypedFolder tries the text exactly as given, then trimmed, through ExistingFolder.
 * ExistingFolder turns a local file URL, a tilde or a relative path into a path, and keeps it only
 * if it names a folder.
 */
#include "platform/ui/typed_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace platform {

namespace {

QString ExistingFolder(const QString &text, const QString &base) {
    if (text.isEmpty()) return QString();
    QString path = text;
    if (path.startsWith(QLatin1String("file://"))) {
        const QUrl url(path);
        if (!url.isLocalFile()) return QString();
        path = url.toLocalFile();
    }
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    if (QDir::isRelativePath(path)) path = QDir(base).filePath(path);
    const QFileInfo info(path);
    // isDir follows links: a link to a folder is a folder to the user.
    if (!info.isDir()) return QString();
    return QDir::cleanPath(info.absoluteFilePath());
}

}  // namespace

QString ResolveTypedFolder(const QString &typed, const QString &base) {
    const QString asTyped = ExistingFolder(typed, base);
    if (!asTyped.isEmpty()) return asTyped;
    // Trimming only on the second try means a folder whose name really begins or ends with blanks
    // still wins.
    return ExistingFolder(typed.trimmed(), base);
}

}  // namespace platform
