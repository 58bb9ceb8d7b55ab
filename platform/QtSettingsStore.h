// The settings store of the program: QSettings("Pelvan", "KAVROW"), a file
// under the user's configuration folder.
#pragma once

#include <QSettings>

#include "base/SettingsStore.h"

class QtSettingsStore : public SettingsStore {
public:
    QtSettingsStore();
    uint32_t ReadDword(const char* name, uint32_t defaultValue) override;
    std::string ReadString(const char* name, const std::string& defaultValue) override;
    void WriteDword(const char* name, uint32_t value) override;
    void WriteString(const char* name, const std::string& text) override;

private:
    QSettings settings_;
};
