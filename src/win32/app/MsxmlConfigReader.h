#pragma once
// Reads a flat XML settings file with the platform's MSXML document object.

#include "core/app/ConfigStore.h"

// Fills `store` from `file` (resolved against the current directory). Returns false and
// leaves the store as it was when the document object is missing or the file does not
// parse. Never throws.
bool ReadConfigWithMsxml(const wchar_t* file, ConfigStore& store) noexcept;

struct IXMLDOMDocument;
// Sets the document's properties so that it loads nothing from outside the bytes it is
// given: no external entity, DTD or address, whatever the component's defaults are.
void LoadNothingFromOutside(IXMLDOMDocument* doc);
