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

    // Writes the file (false and a log line on failure), or marks it to be written when the
    // last open batch closes. The rename over the old file keeps it whole if the process
    // dies; there is no wait for the disk, so a power cut may lose the latest change.
    bool flush();
    void reload();       // reads the file again (after the writable directory changed)
    std::string filePath() const;

    // While a batch is open, changes and flushes stay in memory; when the last open batch
    // closes, the file is written once if anything changed.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };
};

}  // namespace engine
