#pragma once
// What a bridge call can reach from the host that carries the calling page: the host itself
// (home), the window object of the host's parent (through IBridgeWindow), the browser cache
// and the configured version text.

#include "core/browser/BridgePort.h"

class IBridgeWindow;
class SimpleBrowser;

class HostBridgePort final : public gs::BridgePort {
public:
    // `host` may be null (a bridge not yet registered, or its host gone).
    explicit HostBridgePort(SimpleBrowser* host) : m_host(host) {}

    gs::BridgeWindow OwnerWindow() const override;
    void Home() override;
    void SetName(std::string_view title) override;
    void ShowGame(std::string_view url) override;
    void CloseLogin() override;
    void ShowLogin() override;
    void ClearCache() override;
    void FullScreen() override;
    void SetWindow() override;
    std::string Version() override;
    bool GameWindowUp() const override;

    // The window object of the host's parent, if it takes page calls.
    static IBridgeWindow* WindowOf(const SimpleBrowser* host);

private:
    IBridgeWindow* Window() const { return WindowOf(m_host); }

    SimpleBrowser* m_host;
};
