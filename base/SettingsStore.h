// Where SettingsWord and the record folder are kept between runs: the values "Mode"
// (a 32-bit number, default 0x40) and "RECORD" (a string).
//
// The program keeps them with QSettings("Pelvan", "KAVROW"); tests use the
// in-memory store. Every operation is silent: a missing or unreadable value
// reads as the default, a failed write is skipped.
#pragma once

#include <cstdint>
#include <map>
#include <string>

// At most this many bytes of a string value are read (the terminator
// included), so a longer stored value is cut to 511 bytes.
constexpr size_t SETTINGS_STRING_BYTES = 512;

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual uint32_t ReadDword(const char* name, uint32_t defaultValue) = 0;
    virtual std::string ReadString(const char* name, const std::string& defaultValue) = 0;
    virtual void WriteDword(const char* name, uint32_t value) = 0;
    virtual void WriteString(const char* name, const std::string& text) = 0;
};

// Cuts text to what fits a 512-byte buffer with its terminator.
std::string CutToStringBuffer(const std::string& text);

class MemorySettingsStore : public SettingsStore {
public:
    uint32_t ReadDword(const char* name, uint32_t defaultValue) override;
    std::string ReadString(const char* name, const std::string& defaultValue) override;
    void WriteDword(const char* name, uint32_t value) override;
    void WriteString(const char* name, const std::string& text) override;

    bool Has(const std::string& name) const;

    std::map<std::string, uint32_t> dwords;
    std::map<std::string, std::string> strings;
};
