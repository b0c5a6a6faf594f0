/*
 * Checks a skin installation against what the shell will do with it, collecting SkinFinding
 * records instead of stopping at the first fault. Run reads config.xml through the SkinSource into
 * m_store, then calls CheckLogin, CheckGame, a text check on "version" and CheckFrameOrigins, and
 * last looks at the icon file. Number, Text and Image each test one key, append any finding
 * through Add, and report by their return value whether the value can be used further. The layout
 * checks then compare image sizes with the configured boxes and look for boxes that overlap or
 * leave their window. Run clears m_findings and m_store first, so it can be called again.
 */
#include "core/app/check/SkinCheck.h"

#include "core/browser/PageTrust.h"

#include "core/app/ConfigText.h"
#include "core/app/SkinSettings.h"
#include "core/app/EntityExpansion.h"
#include "core/app/check/ImageProbe.h"
#include "core/controls/PictureBound.h"
#include "core/app/check/XmlEncodingCheck.h"
#include "core/windows/GameLayout.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <map>
#include <set>
#include <utility>

namespace gs {
namespace {

using Kind = SkinFinding::Kind;

// How a finding calls a game button.
const char* WordsFor(GameButton b) {
    // A value not listed falls back to "button".
    switch (b) {
    case GameButton::Close: return "close button";
    case GameButton::Window: return "window-mode button";
    case GameButton::Minimise: return "minimise button";
    case GameButton::Tray: return "tray button";
    case GameButton::Cache: return "clear-cache button";
    case GameButton::Refresh: return "refresh button";
    case GameButton::Service: return "service button";
    case GameButton::Forum: return "forum button";
    case GameButton::Web: return "web-site button";
    case GameButton::Pay: return "pay button";
    }
    return "button";
}

// Suffixes appended to a button's key prefix, each naming one image key.
const char* const kFaces[] = {"normal", "down", "over"};

// The corner image is painted stretched to its box.
constexpr int kCornerWidth = kCornerImageBox.width, kCornerHeight = kCornerImageBox.height;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// A value as a finding shows it: whole when short, else its start (never half of a
// double-byte character) and its length, so a huge value cannot flood the report.
constexpr size_t kShownBytes = 64;
// A 70-byte value whose byte 63 starts a double-byte character is cut at 63, because taking both
// bytes would reach 65; a value of exactly 64 bytes is shown whole.
std::string Shown(const std::string& s) {
    if (s.size() <= kShownBytes) return s;
    size_t cut = 0;
    while (cut < s.size()) {
        // A lead byte in the last position counts as one byte, so the loop always advances.
        const size_t step = IsLeadByte(static_cast<uint8_t>(s[cut])) && cut + 1 < s.size() ? 2 : 1;
        if (cut + step > kShownBytes) break;
        cut += step;
    }
    return s.substr(0, cut) + "... (" + std::to_string(s.size()) + " bytes)";
}

std::string Size(int w, int h) { return std::to_string(w) + " x " + std::to_string(h); }

// {800, 1024, 1280} gives "800, 1024 and 1280 pixels wide", and a single width gives "800 pixels
// wide".
std::string WidthsText(const std::vector<int>& widths) {
    std::string s;
    for (size_t i = 0; i < widths.size(); ++i) {
        if (i) s += i + 1 == widths.size() ? " and " : ", ";
        s += std::to_string(widths[i]);
    }
    return s + " pixels wide";
}

// A plain integer: optional white space, optional sign, digits, optional white space,
// and within the range of int.
bool PlainInteger(const std::string& v) {
    // White space is trimmed from both ends first.
    size_t i = 0, n = v.size();
    while (i < n && std::isspace(static_cast<unsigned char>(v[i]))) ++i;
    while (n > i && std::isspace(static_cast<unsigned char>(v[n - 1]))) --n;
    if (i < n && (v[i] == '+' || v[i] == '-')) ++i;
    // A blank string or a lone sign is not an integer.
    if (i == n) return false;
    long long value = 0;
    for (; i < n; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(v[i]))) return false;
        value = value * 10 + (v[i] - '0');
        // Stopping once the magnitude passes INT_MAX + 1 keeps value from overflowing however many
        // digits follow, and still lets the most negative int through.
        if (value > static_cast<long long>(INT_MAX) + 1) return false;
    }
    return true;
}

// In 64 bits: a saturated position plus a size must not wrap.
bool Intersects(long long ax, long long ay, long long aw, long long ah, long long bx, long long by, long long bw,
                long long bh) {
    // The comparisons are strict, so boxes that only touch do not intersect: one at x 0 with width
    // 10 and one at x 10 do not overlap.
    return ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah;
}

}  // namespace

const char* FindingKindName(SkinFinding::Kind kind) {
    switch (kind) {
    case Kind::NoConfig: return "no configuration";
    case Kind::Encoding: return "encoding";
    case Kind::MissingKey: return "missing key";
    case Kind::NotANumber: return "not a number";
    case Kind::OutOfRange: return "out of range";
    case Kind::MissingImage: return "missing image";
    case Kind::BadImage: return "bad image";
    case Kind::WrongSize: return "wrong size";
    case Kind::ZeroSize: return "no size";
    case Kind::Overlap: return "overlap";
    case Kind::OutsideBand: return "outside the band";
    case Kind::OutsideWindow: return "outside the window";
    case Kind::MissingPage: return "missing page";
    case Kind::NotAnOrigin: return "not an origin";
    }
    return "finding";
}

// Stores the source and the options; nothing is read until Run.
SkinCheck::SkinCheck(SkinSource& source, SkinCheckOptions options) : m_source(source), m_options(std::move(options)) {}

// The report keeps findings in the order the checks add them.
void SkinCheck::Add(Kind kind, const std::string& subject, const std::string& text) {
    m_findings.push_back({kind, subject, text});
}

// A key that is present with an empty value still counts.
bool SkinCheck::Present(const std::string& key) { return m_store.Values().count(key) != 0; }

// value is always set: to 0 when the key is missing, otherwise to what ReadNumber makes of the
// text, so a caller can go on using it. Returns true only for a plain integer.
bool SkinCheck::Number(const std::string& key, int& value) {
    value = 0;
    if (!Present(key)) {
        Add(Kind::MissingKey, key, "config.xml has no " + Quoted(key) + "; the shell reads it as 0");
        return false;
    }
    const std::string v = m_store.Get(key);
    // Read before the plain-integer test so the finding can say which number the shell will use.
    value = ReadNumber(v);
    if (!PlainInteger(v)) {
        Add(Kind::NotANumber, key,
            Quoted(key) + " is " + Quoted(Shown(v)) + ", not a whole number; the shell reads it as " +
                std::to_string(value));
        return false;
    }
    return true;
}

void SkinCheck::Text(const std::string& key) {
    if (!Present(key)) Add(Kind::MissingKey, key, "config.xml has no " + Quoted(key) + "; the shell uses empty text");
}

// Checks, in order, that the key is present, its value is non-empty, the file is readable from
// root, its announced size is within the decode bound, its structure is valid and its format fits.
// The first failure adds one finding and returns false with width and height 0. bitmap_only
// demands a BMP; otherwise an icon file is refused.
bool SkinCheck::Image(const std::string& key, bool bitmap_only, SkinRoot root, int& width, int& height) {
    width = height = 0;
    if (!Present(key)) {
        Add(Kind::MissingKey, key, "config.xml has no " + Quoted(key) + ", so no image is loaded");
        return false;
    }
    const std::string value = m_store.Get(key);
    if (value.empty()) {
        Add(Kind::MissingImage, key, Quoted(key) + " is empty, so no image is loaded");
        return false;
    }
    const std::string file = SkinPath(value);
    // The shortened path goes into findings, while the full file name is used for reading.
    const std::string path = Shown(file);
    const std::string where = root == SkinRoot::Executable ? " beside the shell's executable" : "";
    std::vector<uint8_t> bytes;
    if (!m_source.ReadFile(root, file, bytes)) {
        Add(Kind::MissingImage, path, path + " (" + key + ") " + FileKindProblem(m_source.Kind(root, file)) + where);
        return false;
    }
    // The size announced in the header is tested before ProbeImage, so an oversized picture is
    // reported against the bound rather than as a structural fault.
    const PictureHeaderSize announced = ReadPictureHeaderSize(bytes.data(), bytes.size());
    if (announced.known && !PictureSizeWithinBound(announced.width, announced.height, announced.frames)) {
        Add(Kind::BadImage, path,
            path + " (" + key + ") is " + std::to_string(announced.width) + " x " + std::to_string(announced.height) +
                " pixels" + (announced.frames > 1 ? " in " + std::to_string(announced.frames) + " frames" : "") +
                ", over the " + std::to_string(kMaxPicturePixels >> 20) +
                " Mi pixels the shell decodes; it shows no picture");
        return false;
    }
    const ImageProbe probe = ProbeImage(bytes.data(), bytes.size());
    if (!probe.ok) {
        Add(Kind::BadImage, path, path + " (" + key + ") does not decode: " + probe.problem);
        return false;
    }
    if (bitmap_only && probe.format != ImageFormat::Bmp) {
        Add(Kind::BadImage, path,
            path + " (" + key + ") is a " + ImageFormatName(probe.format) +
                " file; the shell loads it as a bitmap and needs a BMP file");
        return false;
    }
    if (!bitmap_only && probe.format == ImageFormat::Ico) {
        Add(Kind::BadImage, path, path + " (" + key + ") is an icon file; use PNG, BMP, GIF or JPEG");
        return false;
    }
    width = probe.width;
    height = probe.height;
    return true;
}

std::vector<SkinFinding> SkinCheck::Run() {
    m_findings.clear();
    m_store.Clear();
    std::vector<uint8_t> config;
    // Without config.xml, no other check runs.
    if (!m_source.ReadFile(SkinRoot::Installation, "config.xml", config)) {
        Add(Kind::NoConfig, "config.xml",
            std::string("config.xml ") + FileKindProblem(m_source.Kind(SkinRoot::Installation, "config.xml")) +
                "; the shell would run with every setting empty");
        return m_findings;
    }
    const XmlEncodingReport encoding = CheckXmlEncoding(config.data(), config.size());
    // An encoding mismatch is reported but does not stop the check.
    if (!encoding.matches) Add(Kind::Encoding, "config.xml", "config.xml: " + encoding.problem);
    if (!m_source.ReadConfig(m_store)) {
        // When parsing fails, the entity bound is tested to tell the two causes apart; either way,
        // no key-based check runs.
        if (!EntityExpansionWithinBound(config.data(), config.size()))
            Add(Kind::NoConfig, "config.xml",
                "config.xml's entities would add more than " + std::to_string(kMaxEntityExpansion >> 20) +
                    " MiB of text, or it uses parameter entities; the shell reads it as a malformed file and "
                    "runs with every setting empty");
        else
            Add(Kind::NoConfig, "config.xml",
                "config.xml is not well-formed XML; the shell would run with every setting empty");
        return m_findings;
    }
    // The call order sets the order of findings in the report.
    CheckLogin();
    CheckGame();
    Text("version");
    CheckFrameOrigins();

    std::vector<uint8_t> icon;
    const std::string icon_path = kIconPath;
    // The icon file is read directly, without a config key, and must be an icon file.
    if (!m_source.ReadFile(SkinRoot::Installation, icon_path, icon)) {
        Add(Kind::MissingImage, icon_path,
            icon_path + " " + FileKindProblem(m_source.Kind(SkinRoot::Installation, icon_path)) +
                "; the windows and the tray icon show no icon");
    } else {
        const ImageProbe probe = ProbeImage(icon.data(), icon.size());
        if (!probe.ok) Add(Kind::BadImage, icon_path, icon_path + " does not decode: " + probe.problem);
        else if (probe.format != ImageFormat::Ico)
            Add(Kind::BadImage, icon_path,
                icon_path + " is a " + std::string(ImageFormatName(probe.format)) +
                    " file; the shell loads it as an icon file");
    }
    return m_findings;
}

// Optional: no finding when it is missing. An entry that is no origin lets no frame in.
void SkinCheck::CheckFrameOrigins() {
    // Each entry whose origin is opaque gets one finding.
    for (const std::string& entry : FrameOriginEntries(m_store.Get("page_frame_origins"))) {
        if (OriginOf(entry).opaque)
            Add(Kind::NotAnOrigin, "page_frame_origins",
                "page_frame_origins: " + Quoted(Shown(entry)) +
                    " is not an origin (http://host[:port], https://host[:port] or file://); it is ignored");
    }
}

void SkinCheck::CheckLogin() {
    int bg_w = 0, bg_h = 0;
    // login_bg is read from beside the executable and may be any accepted format; its size is the
    // login window used in the bounds test below.
    const bool bg = Image("login_bg", false, SkinRoot::Executable, bg_w, bg_h);

    // Reports a missing key; an empty result, whether absent or blank, then leads to the local
    // page test.
    if (!Present("login_url")) {
        Text("login_url");
    }
    if (m_store.Get("login_url").empty()) {
        std::vector<uint8_t> page;
        const std::string local = "..\\server\\index.htm";
        if (!m_source.ReadFile(SkinRoot::Installation, local, page))
            Add(Kind::MissingPage, local,
                "the login address is empty, so the shell opens " + local + ", which does not exist");
    }

    std::vector<Box> boxes;
    // Reads all four numbers even after one fails, so each faulty key is reported, and fills box
    // in every case. Returns true only for four valid numbers and a positive size.
    auto rect = [&](const std::string& prefix, const std::string& words, Box& box) {
        int v[4];
        bool ok = true;
        const char* const parts[] = {"posx", "posy", "width", "height"};
        // Number comes first in the expression, so it still runs after an earlier failure has made
        // ok false.
        for (int i = 0; i < 4; ++i) ok = Number(prefix + parts[i], v[i]) && ok;
        box = {words, v[0], v[1], v[2], v[3]};
        if (!ok) return false;
        if (v[2] <= 0 || v[3] <= 0) {
            Add(Kind::ZeroSize, prefix + "width",
                "the " + words + " is " + Size(v[2], v[3]) + " pixels, so it does not show");
            return false;
        }
        return true;
    };

    Box browser;
    if (rect("login_browserctrl_", "login browser area", browser)) boxes.push_back(browser);

    const std::pair<const char*, const char*> buttons[] = {{"mini", "login minimise button"},
                                                           {"close", "login close button"}};
    for (const auto& [name, words] : buttons) {
        const std::string prefix = std::string("login_") + name + "btn_";
        Box box;
        const bool placed = rect(prefix, words, box);
        if (placed) boxes.push_back(box);
        for (const char* face : kFaces) {
            int w = 0, h = 0;
            // Each face is checked for its own key and file faults; the size comparison applies
            // only when the button has a valid box.
            if (Image(prefix + face, true, SkinRoot::Installation, w, h) && placed && (w != box.w || h != box.h)) {
                const std::string path = Shown(SkinPath(m_store.Get(prefix + face)));
                Add(Kind::WrongSize, path,
                    path + " (" + prefix + face + ") is " + Size(w, h) + " pixels but the " + words + " is " +
                        Size(box.w, box.h));
            }
        }
    }

    if (bg) {
        for (const Box& b : boxes) {
            // With a 400 x 300 background, a button at (390, 5) sized 20 x 20 has 390 + 20 > 400
            // and is reported.
            if (b.x < 0 || b.y < 0 || b.x + b.w > bg_w || b.y + b.h > bg_h)
                Add(Kind::OutsideWindow, b.name,
                    "the " + b.name + " (" + std::to_string(b.x) + ", " + std::to_string(b.y) + ", " + Size(b.w, b.h) +
                        ") reaches outside the login window, which is the background image's " + Size(bg_w, bg_h) +
                        " pixels");
        }
    }
    // Runs even without a background image, over only the boxes that passed rect.
    CheckOverlaps(boxes, "in the login window");
}

// Each unordered pair is compared once, so n boxes give at most n(n-1)/2 findings.
void SkinCheck::CheckOverlaps(const std::vector<Box>& boxes, const std::string& where) {
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const Box& a = boxes[i];
            const Box& b = boxes[j];
            if (Intersects(a.x, a.y, a.w, a.h, b.x, b.y, b.w, b.h))
                Add(Kind::Overlap, a.name + " / " + b.name,
                    "the " + a.name + " and the " + b.name + " overlap " + where);
        }
}

void SkinCheck::CheckGame() {
    int w = 0, h = 0;
    // The background's size is not used further; the call reports key and file faults, and w and h
    // are reused below.
    Image("game_bg", true, SkinRoot::Installation, w, h);
    Text("game_title");
    for (const char* c : {"game_title_r", "game_title_g", "game_title_b"}) {
        int v = 0;
        // A value of 300 is reported with its low byte, 300 & 0xFF = 44.
        if (Number(c, v) && (v < 0 || v > 255))
            Add(Kind::OutOfRange, c,
                Quoted(c) + " is " + std::to_string(v) + ", outside 0..255; the shell uses its low byte, " +
                    std::to_string(v & 0xFF));
    }
    int title_x = 0, title_y = 0;
    // Both read, so that each one's fault is reported.
    const bool title_x_read = Number("game_title_posx", title_x);
    const bool title_y_read = Number("game_title_posy", title_y);
    const bool title = title_x_read && title_y_read;
    int pic = 0;
    // Both coordinates share one variable because only their faults matter here.
    Number("game_gamepic_posx", pic);
    Number("game_gamepic_posy", pic);
    // The corner image must match the fixed corner box exactly.
    if (Image("game_gamepic_normal", true, SkinRoot::Installation, w, h) && (w != kCornerWidth || h != kCornerHeight)) {
        const std::string path = Shown(SkinPath(m_store.Get("game_gamepic_normal")));
        Add(Kind::WrongSize, path,
            path + " (game_gamepic_normal) is " + Size(w, h) + " pixels but the corner is painted stretched to " +
                Size(kCornerWidth, kCornerHeight));
    }

    // The buttons that show: visible, well configured and with an area.
    std::vector<GameButton> placed;
    for (GameButton button : kLayoutOrder) {
        struct {
            const char* words;
            bool visible, has_url;
        } const b = {WordsFor(button), !InfoOf(button).hidden, InfoOf(button).url_key != nullptr};
        const std::string prefix = InfoOf(button).key_prefix;
        int v[4];
        bool ok = true;
        const char* const parts[] = {"posx", "posy", "width", "height"};
        for (int i = 0; i < 4; ++i) ok = Number(prefix + parts[i], v[i]) && ok;
        // sized requires four valid numbers and a positive area; only then can face sizes be
        // compared.
        const bool sized = ok && v[2] > 0 && v[3] > 0;
        for (const char* face : kFaces) {
            if (Image(prefix + face, true, SkinRoot::Installation, w, h) && sized && b.visible &&
                (w != v[2] || h != v[3])) {
                const std::string path = Shown(SkinPath(m_store.Get(prefix + face)));
                Add(Kind::WrongSize, path,
                    path + " (" + prefix + face + ") is " + Size(w, h) + " pixels but the " + b.words + " is " +
                        Size(v[2], v[3]));
            }
        }
        Text(prefix + "tips");
        if (b.has_url) Text(prefix + "url");
        // A misconfigured or hidden button leaves here, so a zero or negative size is reported
        // only for visible buttons.
        if (!ok || !b.visible) continue;
        if (v[2] <= 0 || v[3] <= 0) {
            Add(Kind::ZeroSize, prefix + "width",
                "the " + std::string(b.words) + " is " + Size(v[2], v[3]) + " pixels, so it does not show");
            continue;
        }
        placed.push_back(button);
    }
    // Read from a copy: reading inserts the absent keys, which are still to be reported.
    ConfigStore copy = m_store;
    const GameSkin skin = ReadGameSkin(copy);
    Text("game_closebtn_callbacktips");

    // Buttons hang from the right edge, the title and corner from the left: where they
    // meet depends on the width, so every rule is tried at each width and reported once.
    std::map<std::string, std::vector<int>> outside, overlap;
    std::vector<std::string> order;
    // Records one width at which a rule fails; order keeps keys in the order first seen, which
    // sets the order of the report.
    auto note = [&](std::map<std::string, std::vector<int>>& m, const std::string& key, int width) {
        if (!m.count(key)) order.push_back(key);
        m[key].push_back(width);
    };
    // Each width in the options gets a fresh layout from the same skin.
    for (int width : m_options.widths) {
        std::vector<Box> boxes;
        for (const ButtonPlacement& p : LayoutButtons(width, skin)) {
            if (std::find(placed.begin(), placed.end(), p.button) != placed.end())
                boxes.push_back({WordsFor(p.button), p.box.x, p.box.y, p.box.width, p.box.height});
        }
        // Entries before this index are buttons; the title and the corner follow them.
        const size_t buttons = boxes.size();
        const gs::Box t = TitleBox(skin);
        if (title) boxes.push_back({"title", t.x, t.y, t.width, t.height});
        // Sums are taken in 64 bits. The title is tested only if both of its coordinates were
        // read.
        for (const Box& b : boxes)
            if (b.x < 0 || b.y < 0 || static_cast<long long>(b.x) + b.w > width ||
                static_cast<long long>(b.y) + b.h > kBandHeight)
                note(outside, b.name, width);
        // The corner is appended after the bounds test, so it is never reported outside the band.
        boxes.push_back({"corner image", kCornerImageBox.x, kCornerImageBox.y, kCornerWidth, kCornerHeight});
        // i covers buttons only, so the title and corner are never compared with each other. j
        // covers button with button, button with title and button with corner.
        for (size_t i = 0; i < buttons; ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const Box& a = boxes[i];
                const Box& b = boxes[j];
                if (Intersects(a.x, a.y, a.w, a.h, b.x, b.y, b.w, b.h)) note(overlap, a.name + " / " + b.name, width);
            }
    }
    for (const std::string& key : order) {
        if (outside.count(key)) {
            const std::vector<int>& widths = outside[key];
            // all holds when the rule failed at as many widths as were tried, and then no widths
            // are named. With widths 800, 1024 and 1280 failing only at 800, the text ends "when
            // the window is 800 pixels wide".
            const bool all = widths.size() == m_options.widths.size();
            Add(Kind::OutsideBand, key,
                "the " + key + " does not fit inside the " + std::to_string(kBandHeight) +
                    "-pixel band at the top of the game window" +
                    (all ? "" : " when the window is " + WidthsText(widths)));
        }
        if (overlap.count(key)) {
            const std::vector<int>& widths = overlap[key];
            const bool all = widths.size() == m_options.widths.size();
            // The key is split back into its two names at the " / " that the overlap loop joined
            // them with.
            const size_t slash = key.find(" / ");
            Add(Kind::Overlap, key,
                "the " + key.substr(0, slash) + " and the " + key.substr(slash + 3) + " overlap in the game window" +
                    (all ? "" : " when it is " + WidthsText(widths)));
        }
    }
}

}  // namespace gs
