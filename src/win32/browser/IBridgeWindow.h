#pragma once
// What a window carrying a browser host offers to the script calls of its pages. The bridge
// finds the host's parent window object and asks it through this interface, so a call meant
// for the other window finds nothing to act on and does nothing.

#include "core/browser/BridgePort.h"

class IBridgeWindow {
public:
    virtual ~IBridgeWindow() = default;
    virtual gs::BridgeWindow BridgeKind() const = 0;

    // Login window.
    virtual void ShowGame(const char* url) { (void)url; }
    // True while the game window it runs is up.
    virtual bool GameWindowUp() const { return false; }
    // close_login (SW_MINIMIZE) and show_login (SW_SHOWNORMAL) act on the background window.
    virtual void ShowBackground(int show_cmd) { (void)show_cmd; }

    // Game window.
    virtual void SetTitleText(const char* text) { (void)text; }
    virtual void EnterFullScreenFromPage() {}
    virtual void LeaveFullScreenFromPage() {}
};
