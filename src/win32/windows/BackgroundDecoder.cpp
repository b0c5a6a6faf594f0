/*
 * The constructor starts a worker that loads the image and builds its surface, or decodes in place
 * when no thread starts. Take and TakeSurface each join first, so the results are read only after
 * the worker has ended.
 */
#include "win32/windows/BackgroundDecoder.h"

#include <objbase.h>
#include <process.h>

#include <utility>

BackgroundDecoder::BackgroundDecoder(std::wstring path) : m_path(std::move(path)) {
    const uintptr_t thread = ::_beginthreadex(nullptr, 0, &BackgroundDecoder::ThreadMain, this, 0, nullptr);
    if (thread) {
        m_thread = reinterpret_cast<HANDLE>(thread);
    } else {
        Decode();
    }
}

BackgroundDecoder::~BackgroundDecoder() { Join(); }

void BackgroundDecoder::Join() {
    // The handle is cleared once joined, so later takes and the destructor do not wait again.
    if (!m_thread) return;
    ::WaitForSingleObject(m_thread, INFINITE);
    ::CloseHandle(m_thread);
    m_thread = nullptr;
}

gdip::ImagePtr BackgroundDecoder::Take() {
    Join();
    return std::move(m_image);
}

LayeredSurface BackgroundDecoder::TakeSurface() {
    Join();
    return std::exchange(m_surface, LayeredSurface{});
}

void BackgroundDecoder::Decode() {
    m_image = gdip::LoadImageFile(m_path.c_str());
    m_surface = FilledLayeredSurface(m_image.get());
}

unsigned __stdcall BackgroundDecoder::ThreadMain(void* self) {
    // Some image decoders are COM objects; they run in any apartment, this thread's own
    // lasting as long as the decoding.
    const HRESULT hr = ::CoInitialize(nullptr);
    auto* decoder = static_cast<BackgroundDecoder*>(self);
    decoder->Decode();
    // Uninitialises only after a successful CoInitialize, which includes S_FALSE.
    if (SUCCEEDED(hr)) ::CoUninitialize();
    return 0;
}
