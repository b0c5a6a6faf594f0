/*
 * Starts GDI+ version 1 with its background thread and external codecs, recording success so the
 * destructor shuts down only a started library.
 */
#include "win32/framework/GdiplusSession.h"

#include "win32/framework/GdiPlus.h"

GdiplusSession::GdiplusSession() {
    gdip::GdiplusStartupInput input;
    input.GdiplusVersion = 1;
    input.DebugEventCallback = nullptr;
    input.SuppressBackgroundThread = FALSE;
    input.SuppressExternalCodecs = FALSE;
    m_started = gdip::GdiplusStartup(&m_token, &input, nullptr) == gdip::Ok;
}

GdiplusSession::~GdiplusSession() {
    if (m_started) gdip::GdiplusShutdown(m_token);
}
