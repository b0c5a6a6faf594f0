#pragma once
// Where a window's skin images come from. This one reads each file when it is asked for;
// a window built while its images were read ahead passes a source that has them already.

#include "win32/Win32.h"

#include <string>

class SkinImageSource {
public:
    virtual ~SkinImageSource() = default;

    // A bitmap file as a device-independent section; the caller owns it. Null when the
    // file does not load. Relative paths resolve against the current directory.
    virtual HBITMAP Bitmap(const std::string& path);
    // An icon file at the size stored in it; the caller owns it, null when it does not load.
    virtual HICON Icon(const std::string& path);

    // The files themselves, read on the spot.
    static SkinImageSource& Files();
};
