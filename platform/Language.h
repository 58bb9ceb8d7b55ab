// The language of the program's texts (the game's and the course editor's):
// Qt translation files kavro_<language>.qm, chosen by the locale. The texts
// of the source are partly Japanese (the game's messages and dialogs) and
// partly English (menus, the editor); each file holds every text in its
// language, so a Japanese locale sees the game's own Japanese texts and an
// English one its own English menus.
#pragma once

#include <QLocale>
#include <QString>

// The folder of the translation files: "translations" beside the program
// (the build tree), else the one in the game's installed data folder.
QString TranslationsFolder();

// Installs the translation for locale from folder, for the Qt texts and for
// the messages (SetMessageTranslator), in place of any installed before: the
// file of the first of the locale's languages that has one, else English.
// A text the chosen file lacks comes from the English one. Returns the
// name of the file's language ("ja", "en"), or "" when none could be loaded:
// the texts then stay as written.
QString InstallTranslations(const QLocale& locale, const QString& folder);

// Removes the installed translation: every text as written.
void RemoveTranslations();
