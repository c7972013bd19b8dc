#pragma once
// Key-value settings store, saved as JSON in the writable directory ("settings.json").
#include <string>

namespace engine {

class UserDefault {
public:
    static UserDefault& instance();

    bool getBoolForKey(const std::string& key, bool fallback = false);
    int getIntegerForKey(const std::string& key, int fallback = 0);
    float getFloatForKey(const std::string& key, float fallback = 0);
    std::string getStringForKey(const std::string& key, const std::string& fallback = "");
    bool hasKey(const std::string& key);

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setStringForKey(const std::string& key, const std::string& value);
    void removeKey(const std::string& key);

    bool flush();        // writes the file; false (and a log line) on failure
    void reload();       // reads the file again (after the writable directory changed)
    std::string filePath() const;
};

}  // namespace engine
