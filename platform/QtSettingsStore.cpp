/*
 * Keeps named numbers and strings in a single QSettings object. Reads sync first, so changes made
 * by another process are seen, and writes sync afterwards, so they reach storage without waiting
 * for the event loop.
 */
#include "platform/QtSettingsStore.h"

QtSettingsStore::QtSettingsStore() : settings_("Pelvan", "KAVROW") {}

uint32_t QtSettingsStore::ReadDword(const char* name, uint32_t defaultValue) {
    settings_.sync();
    QVariant value = settings_.value(name);
    if (!value.isValid()) return defaultValue;
    bool ok = false;
    qulonglong number = value.toULongLong(&ok);
    // Text that is no number, or a value beyond 32 bits such as 4294967296, gives the default
    // instead of being truncated.
    if (!ok || number > 0xFFFFFFFFull) return defaultValue;
    return static_cast<uint32_t>(number);
}

std::string QtSettingsStore::ReadString(const char* name, const std::string& defaultValue) {
    settings_.sync();
    QVariant value = settings_.value(name);
    if (!value.isValid()) return defaultValue;
    return CutToStringBuffer(value.toString().toStdString());
}

void QtSettingsStore::WriteDword(const char* name, uint32_t value) {
    settings_.setValue(name, static_cast<qulonglong>(value));
    settings_.sync();
}

void QtSettingsStore::WriteString(const char* name, const std::string& text) {
    settings_.setValue(name, QString::fromStdString(CutToStringBuffer(text)));
    settings_.sync();
}
