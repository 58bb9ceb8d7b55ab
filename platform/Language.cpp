#include "platform/Language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>
#include <vector>

#include "base/Messages.h"

namespace {

// The installed translators: the program's own for the locale, English
// beneath it (for the texts a partial translation lacks), and Qt's own
// (standard buttons, the file dialog) when the system has it.
std::vector<std::unique_ptr<QTranslator>> installed;

std::string Translate(const char* context, const char* text) {
    return QCoreApplication::translate(context, text).toStdString();
}

}  // namespace

QString TranslationsFolder() {
    const QString program = QCoreApplication::applicationDirPath();
    const QStringList candidates = {
        program + QStringLiteral("/translations"),
        // Installed: the game in <prefix>/games, the editor in <prefix>/bin.
        program + QStringLiteral("/../" KAVRO_INSTALL_GAMEDATADIR "/translations"),
        QStringLiteral(KAVRO_INSTALL_PREFIX "/" KAVRO_INSTALL_GAMEDATADIR "/translations"),
    };
    for (const QString& folder : candidates) {
        if (QFileInfo(folder).isDir()) return QDir::cleanPath(folder);
    }
    return QString();
}

void RemoveTranslations() {
    SetMessageTranslator(nullptr);
    for (const std::unique_ptr<QTranslator>& t : installed) QCoreApplication::removeTranslator(t.get());
    installed.clear();
}

QString InstallTranslations(const QLocale& locale, const QString& folder) {
    RemoveTranslations();
    if (folder.isEmpty()) return QString();
    auto english = std::make_unique<QTranslator>();
    if (!english->load(QStringLiteral("kavro_en"), folder)) english.reset();
    // The first of the locale's languages that has a file, else English.
    auto own = std::make_unique<QTranslator>();
    if (!own->load(locale, QStringLiteral("kavro"), QStringLiteral("_"), folder)) own = std::move(english);
    if (!own) return QString();
    if (english && english->filePath() == own->filePath()) english.reset();
    const QString language = own->language();
    // The one installed last is asked first.
    for (std::unique_ptr<QTranslator>* t : {&english, &own}) {
        if (!*t) continue;
        QCoreApplication::installTranslator(t->get());
        installed.push_back(std::move(*t));
    }
    SetMessageTranslator(Translate);

    auto qt = std::make_unique<QTranslator>();
    if (qt->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt.get());
        installed.push_back(std::move(qt));
    }
    return language;
}
