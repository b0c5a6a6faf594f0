#include "win32/app/MsxmlConfigReader.h"

// FIXME: the MSXML walk lands with the configuration readers.
bool ReadConfigWithMsxml(const wchar_t*, ConfigStore&) noexcept {
    return false;
}
