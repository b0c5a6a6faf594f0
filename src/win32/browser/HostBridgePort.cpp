/*
 * Carries bridge calls to the host and its parent window. Each call looks up the IBridgeWindow
 * anew through WindowOf, so a missing host, a destroyed window or a parent of the other kind makes
 * the call do nothing.
 */
#include "win32/browser/HostBridgePort.h"

#include "core/app/ConfigStore.h"
#include "win32/browser/IBridgeWindow.h"
#include "win32/browser/PurgeBrowserCache.h"
#include "win32/browser/SimpleBrowser.h"

#include <string>

// A parent whose CWnd does not implement IBridgeWindow gives null through the dynamic_cast.
IBridgeWindow* HostBridgePort::WindowOf(const SimpleBrowser* host) {
    if (!host || !host->m_hWnd) return nullptr;
    return dynamic_cast<IBridgeWindow*>(CWnd::FromHandle(::GetParent(host->m_hWnd)));
}

gs::BridgeWindow HostBridgePort::OwnerWindow() const {
    const IBridgeWindow* window = Window();
    return window ? window->BridgeKind() : gs::BridgeWindow::None;
}

void HostBridgePort::Home() {
    // Home reloads the page now shown rather than navigating anywhere.
    if (m_host) m_host->Refresh();
}

void HostBridgePort::SetName(std::string_view title) {
    // The copy gives the window null-terminated text that lives until the call returns.
    if (IBridgeWindow* window = Window()) window->SetTitleText(std::string(title).c_str());
}

void HostBridgePort::ShowGame(std::string_view url) {
    if (IBridgeWindow* window = Window()) window->ShowGame(std::string(url).c_str());
}

void HostBridgePort::CloseLogin() {
    if (IBridgeWindow* window = Window()) window->ShowBackground(SW_MINIMIZE);
}

void HostBridgePort::ShowLogin() {
    if (IBridgeWindow* window = Window()) window->ShowBackground(SW_SHOWNORMAL);
}

void HostBridgePort::ClearCache() { PurgeBrowserCache(); }

void HostBridgePort::FullScreen() {
    if (IBridgeWindow* window = Window()) window->EnterFullScreenFromPage();
}

void HostBridgePort::SetWindow() {
    if (IBridgeWindow* window = Window()) window->LeaveFullScreenFromPage();
}

std::string HostBridgePort::Version() { return ConfigStore::Instance()->Get("version"); }

bool HostBridgePort::GameWindowUp() const {
    const IBridgeWindow* window = Window();
    return window && window->GameWindowUp();
}
