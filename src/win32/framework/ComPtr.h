/*
 * Holds one COM interface pointer alone. A move hands it over and leaves the source null; the
 * destructor, Reset and Put release what is held. Copies are deleted, so each reference is
 * released once.
 */
#pragma once
// Move-only owner of one COM interface pointer.

#include "win32/Win32.h"

#include <unknwn.h>

#include <utility>

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    // add_ref false adopts a reference the caller already owns; true takes a new one for a
    // borrowed pointer.
    explicit ComPtr(T* p, bool add_ref = false) : m_p(p) {
        if (m_p && add_ref) m_p->AddRef();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& o) noexcept : m_p(o.Detach()) {}
    ComPtr& operator=(ComPtr&& o) noexcept {
        if (this != &o) Reset(o.Detach());
        return *this;
    }
    ~ComPtr() { Reset(); }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // Releases what is held and gives the slot for an out parameter.
    T** Put() {
        Reset();
        return &m_p;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }
    // The slot is updated before Release runs, so the owner already holds the new pointer during
    // the old one's release.
    void Reset(T* p = nullptr) {
        T* old = m_p;
        m_p = p;
        if (old) old->Release();
    }
    T* Detach() {
        T* p = m_p;
        m_p = nullptr;
        return p;
    }
    template <class U>
    HRESULT As(ComPtr<U>& out, REFIID iid) const {
        // An empty holder gives E_POINTER without querying. Otherwise PutVoid empties `out` first,
        // so a failed query leaves it null.
        if (!m_p) return E_POINTER;
        return m_p->QueryInterface(iid, out.PutVoid());
    }
    template <class U>
    HRESULT As(ComPtr<U>& out) const {
        return As(out, __uuidof(U));
    }

private:
    T* m_p = nullptr;
};
