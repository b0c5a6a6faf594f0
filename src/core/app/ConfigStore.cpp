/*
 * Thin accessors over the map; Get inserts missing keys, and Number parses values through
 * ReadNumber.
 */
#include "core/app/ConfigStore.h"

#include "core/app/ConfigText.h"

std::string ConfigStore::Get(const std::string& key) { return m_values[key]; }

int ConfigStore::Number(const std::string& key) { return gs::ReadNumber(Get(key)); }

void ConfigStore::Set(std::string key, std::string value) { m_values[std::move(key)] = std::move(value); }
