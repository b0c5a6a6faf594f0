#pragma once
// The skin checker's rules: given what an installation's config.xml holds and a way to
// read the installation's files, finds every setting the shell would read wrongly or not
// at all, every image it could not load, and every button that would sit badly.

#include "core/app/ConfigStore.h"
#include "core/app/InstallationFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gs {

// Where a skin file is looked for: the installation folder (the shell's current
// directory) or the folder of the shell's executable (the login background only).
enum class SkinRoot { Installation, Executable };

// What the checker needs from the platform. Paths are written the way the shell writes
// them: CP936, backslash separators, relative to the root.
class SkinSource {
public:
    virtual ~SkinSource() = default;
    // False when the file does not exist, cannot be read or is not a regular file (a FIFO,
    // a device or a folder is never read).
    virtual bool ReadFile(SkinRoot root, const std::string& path, std::vector<uint8_t>& bytes) = 0;
    // What the path is, for the words of a finding about a file ReadFile did not read.
    virtual FileKind Kind(SkinRoot, const std::string&) { return FileKind::Missing; }
    // Fills `store` from the installation's config.xml with the same reader the shell
    // uses. False when the file does not parse.
    virtual bool ReadConfig(ConfigStore& store) = 0;
};

struct SkinFinding {
    enum class Kind {
        NoConfig,  // config.xml missing or not well-formed
        Encoding,  // declared encoding and bytes disagree
        MissingKey,
        NotANumber,
        OutOfRange,  // a colour component outside 0..255, a negative size
        MissingImage,
        BadImage,   // does not decode, or is a format the loader does not take
        WrongSize,  // image size differs from the configured control size
        ZeroSize,   // a visible control with no area
        Overlap,
        OutsideBand,    // a game-window button (or the title) not inside the 31-pixel band
        OutsideWindow,  // a login-window control not inside the background image
        MissingPage,    // the local page an empty login address opens
        NotAnOrigin,    // an entry of page_frame_origins that names no origin
    };
    Kind kind;
    std::string subject;  // the key, file or control the finding is about
    std::string text;     // one sentence in plain words
};

struct SkinCheckOptions {
    // Game-window client widths the band is checked at: the window mode's 1000 pixels is
    // the smallest the shell makes; 1920 stands for the widest common screen.
    std::vector<int> widths{1000, 1920};
};

class SkinCheck {
public:
    explicit SkinCheck(SkinSource& source, SkinCheckOptions options = {});

    std::vector<SkinFinding> Run();

private:
    struct Box {
        std::string name;
        int x, y, w, h;
    };
    void CheckFrameOrigins();
    void Add(SkinFinding::Kind kind, const std::string& subject, const std::string& text);
    bool Present(const std::string& key);
    // The key as a number when it is present and a plain integer; reports otherwise.
    bool Number(const std::string& key, int& value);
    void Text(const std::string& key);
    // Checks an image key; fills width/height when the image decodes.
    bool Image(const std::string& key, bool bitmap_only, SkinRoot root, int& width, int& height);
    void CheckLogin();
    void CheckGame();
    void CheckOverlaps(const std::vector<Box>& boxes, const std::string& where);

    SkinSource& m_source;
    SkinCheckOptions m_options;
    ConfigStore m_store;
    std::vector<SkinFinding> m_findings;
};

// The name a finding kind is shown under, e.g. "missing key".
const char* FindingKindName(SkinFinding::Kind kind);

}  // namespace gs
