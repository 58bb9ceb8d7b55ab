/*
 * Keeps settings in memory in two maps, one for numbers and one for strings, and cuts strings to
 * the buffer limit both when they are written and when they are read.
 */
#include "base/SettingsStore.h"

std::string CutToStringBuffer(const std::string& text) {
    std::string cut = text.substr(0, SETTINGS_STRING_BYTES - 1);
    // A value holding a zero byte ends there, as a C string read would.
    size_t zero = cut.find('\0');
    if (zero != std::string::npos) cut.resize(zero);
    return cut;
}

uint32_t MemorySettingsStore::ReadDword(const char* name, uint32_t defaultValue) {
    auto it = dwords.find(name);
    return it == dwords.end() ? defaultValue : it->second;
}

std::string MemorySettingsStore::ReadString(const char* name, const std::string& defaultValue) {
    auto it = strings.find(name);
    // Cut again here because strings is public and can be filled without WriteString; the default
    // is returned uncut.
    return it == strings.end() ? defaultValue : CutToStringBuffer(it->second);
}

void MemorySettingsStore::WriteDword(const char* name, uint32_t value) { dwords[name] = value; }

void MemorySettingsStore::WriteString(const char* name, const std::string& text) {
    strings[name] = CutToStringBuffer(text);
}

bool MemorySettingsStore::Has(const std::string& name) const {
    return dwords.count(name) != 0 || strings.count(name) != 0;
}
