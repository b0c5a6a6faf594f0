#pragma once
// GDI+ for its owner's life: started when made, shut down when it goes. The application
// object holds one from before the login window loads its background until it exits.

#include "win32/Win32.h"

class GdiplusSession {
public:
    GdiplusSession();
    ~GdiplusSession();
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

    bool Started() const { return m_started; }

private:
    ULONG_PTR m_token = 0;
    bool m_started = false;
};
