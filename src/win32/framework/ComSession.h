#pragma once
// COM and OLE on the calling thread for an owner's life: started when made, released when
// it goes (only when the start succeeded, so a nested start only adds and takes a count).

#include "win32/Win32.h"

#include <objbase.h>
#include <ole2.h>

class ComSession {
public:
    ComSession() : m_hr(::CoInitialize(nullptr)) {}
    ~ComSession() {
        if (SUCCEEDED(m_hr)) ::CoUninitialize();
    }
    ComSession(const ComSession&) = delete;
    ComSession& operator=(const ComSession&) = delete;

private:
    HRESULT m_hr;
};

class OleSession {
public:
    OleSession() : m_hr(::OleInitialize(nullptr)) {}
    ~OleSession() {
        if (SUCCEEDED(m_hr)) ::OleUninitialize();
    }
    OleSession(const OleSession&) = delete;
    OleSession& operator=(const OleSession&) = delete;

private:
    HRESULT m_hr;
};
