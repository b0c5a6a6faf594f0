#pragma once
// The record a browser host sends its parent with WM_NOTIFY for each control event. It lives
// only during the SendMessage call; texts are never null.

#include "win32/Win32.h"

#include <cstdint>

struct BrowserNotification {
    NMHDR hdr;  // hwndFrom = host window, idFrom = host id, code below
    const char* url = "";
    const char* frame = "";
    const uint8_t* post_data = nullptr;
    uint32_t post_data_size = 0;
    const char* headers = "";
    int32_t progress = 0;
    int32_t progress_max = 0;
    const char* text = "";
};

// hdr.code values.
enum BrowserNotifyCode : UINT {
    kBrowserNotifyDocumentComplete = 1,  // url
    kBrowserNotifyDownloadBegin = 2,
    kBrowserNotifyProgressChange = 3,  // progress, progress_max
    kBrowserNotifyDownloadComplete = 4,
    kBrowserNotifyNavigateComplete2 = 5,  // url
    kBrowserNotifyStatusTextChange = 6,   // text
    kBrowserNotifyTitleChange = 7,        // text
    kBrowserNotifyPrintTemplateInstantiation = 8,
    kBrowserNotifyPrintTemplateTeardown = 9,
};
