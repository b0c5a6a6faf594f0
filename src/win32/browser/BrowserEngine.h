#pragma once
// Loads the WebBrowser control's engine into the process ahead of the first browser host:
// one control object is made and let go at once. The engine's libraries stay loaded, so the
// host that follows finds them ready. COM must be running on the calling thread.

void PreloadBrowserEngine();
