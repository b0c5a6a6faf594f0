#pragma once
// The one load-once table of installation settings: narrow (CP936) keys and values,
// compared byte-wise. Reading the file is the shells' business; they fill the table
// through Set and answer Instance, Load and LoginBackgroundPath.

#include <map>
#include <string>
#include <string_view>

class ConfigStore {
public:
    using Map = std::map<std::string, std::string>;  // std::string compares as unsigned bytes

    // Defined by each shell. The first call creates the store.
    static ConfigStore* Instance();
    // Defined by each shell: fills the table from "config.xml" in the current directory.
    void Load();
    // Defined by each shell: <executable's folder>\data\<login_bg>, or empty.
    std::string LoginBackgroundPath();

    // A missing key is inserted with an empty value, so absent and empty read the same.
    std::string Get(const std::string& key);
    // The value read as a number, the way the C run time's atoi reads it.
    int Number(const std::string& key);

    void Set(std::string key, std::string value);
    void Clear() { m_values.clear(); }
    const Map& Values() const { return m_values; }

private:
    Map m_values;
};
