#include "platform/Language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "app/Messages.h"

namespace {

// The installed translators: the program's own and Qt's (standard buttons
// and the file dialog), when the system has Qt's for the language.
std::unique_ptr<QTranslator> ownTranslator;
std::unique_ptr<QTranslator> qtTranslator;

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
    for (std::unique_ptr<QTranslator>* t : {&ownTranslator, &qtTranslator}) {
        if (*t) QCoreApplication::removeTranslator(t->get());
        t->reset();
    }
}

QString InstallTranslations(const QLocale& locale, const QString& folder) {
    RemoveTranslations();
    auto own = std::make_unique<QTranslator>();
    // The locale's languages in order of preference, then English.
    if (folder.isEmpty() || (!own->load(locale, QStringLiteral("kavro"), QStringLiteral("_"), folder) &&
                             !own->load(QStringLiteral("kavro_en"), folder))) {
        return QString();
    }
    const QString language = own->language();
    QCoreApplication::installTranslator(own.get());
    ownTranslator = std::move(own);
    SetMessageTranslator(Translate);

    auto qt = std::make_unique<QTranslator>();
    if (qt->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt.get());
        qtTranslator = std::move(qt);
    }
    return language;
}
