// The Windows edge to the core: messages, key codes and style bits read in the core's words,
// and the answers turned back into Windows values, checked against the Windows numbers.
#include "win32/app/CoreEvents.h"

#include <gtest/gtest.h>

using gs::InputKind;
using gs::Key;

// Each case runs the raw message and wParam through InputKindOf and KeyOfParam into the core's
// PreTranslate, then MessageFor turns the decision's kind back into a message number. Right-button
// press and release come back as the left-button ones (0x0204 to 0x0201, 0x0205 to 0x0202); every
// other case keeps its message.
TEST(CoreEvents, FilterReadsMessagesAndTheirKeyParameter) {
    struct Case {
        UINT message;
        WPARAM wp;
        gs::PreTranslateAction action;
        UINT delivered;
    };
    // The wParam is read as a key even for mouse messages: 0x0204 with 27 is swallowed, while with
    // 2 it is passed on.
    const Case cases[] = {
        {0x0100, 0x74, gs::PreTranslateAction::Reload, 0x0100},      // F5 down
        {0x0101, 0x74, gs::PreTranslateAction::ForwardKey, 0x0101},  // F5 up
        {0x0312, 27, gs::PreTranslateAction::HotKey, 0x0312},        // hot key, whatever its id
        {0x0100, 27, gs::PreTranslateAction::Swallow, 0x0100},       // Esc down
        {0x0102, 27, gs::PreTranslateAction::Swallow, 0x0102},       // Esc as a character
        {0x0200, 27, gs::PreTranslateAction::Swallow, 0x0200},       // mouse move, key flags 27
        {0x0204, 2, gs::PreTranslateAction::PassOn, 0x0201},         // right press -> left
        {0x0205, 0, gs::PreTranslateAction::PassOn, 0x0202},         // right release -> left
        {0x0204, 27, gs::PreTranslateAction::Swallow, 0x0204},
        {0x0100, 0x0D, gs::PreTranslateAction::ForwardKey, 0x0100},
        {0x0104, 0x73, gs::PreTranslateAction::PassOn, 0x0104},  // system key
        {0x0102, 'a', gs::PreTranslateAction::PassOn, 0x0102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.message << " " << c.wp);
        const gs::PreTranslateDecision d = gs::PreTranslate(corewin::InputKindOf(c.message), corewin::KeyOfParam(c.wp));
        EXPECT_EQ(d.action, c.action);
        EXPECT_EQ(corewin::MessageFor(d.kind, c.message), c.delivered);
    }
    // 0x73 is VK_F4, and 0x74 in the cases is VK_F5.
    EXPECT_EQ(corewin::VirtualKeyOf(gs::kHotKey), 0x73u);
}

TEST(CoreEvents, TrayNumbers) {
    EXPECT_EQ(corewin::kTrayIconId, 1000101u);
    EXPECT_EQ(corewin::kWmTrayNotify, 0x07E9u);
    EXPECT_EQ(corewin::kHotKeyId, 2182);
    // 0x0203, 0x0205 and 0x0201 are WM_LBUTTONDBLCLK, WM_RBUTTONUP and WM_LBUTTONDOWN. Only the
    // first two have their own tray pointer kind.
    EXPECT_EQ(corewin::TrayPointerOf(0x0203), gs::TrayPointer::LeftDoubleClick);
    EXPECT_EQ(corewin::TrayPointerOf(0x0205), gs::TrayPointer::RightUp);
    EXPECT_EQ(corewin::TrayPointerOf(0x0201), gs::TrayPointer::Other);
    EXPECT_EQ(corewin::TrayNotifyResult(gs::TrayNotifyAction::OtherIcon), 1);
    EXPECT_EQ(corewin::TrayNotifyResult(gs::TrayNotifyAction::ShowMenu), 0);
    // Menu ids and tray commands map both ways. An id with no command, such as 1, gives an empty
    // optional.
    EXPECT_EQ(corewin::MenuIdOf(gs::TrayCommand::Close), 2u);
    EXPECT_EQ(corewin::MenuIdOf(gs::TrayCommand::Open), 24u);
    EXPECT_EQ(corewin::TrayCommandOf(2), gs::TrayCommand::Close);
    EXPECT_EQ(corewin::TrayCommandOf(24), gs::TrayCommand::Open);
    EXPECT_FALSE(corewin::TrayCommandOf(1).has_value());
}

TEST(CoreEvents, ButtonKindFromStyle) {
    // Only the low style bits count here; the window bits in 0x50010000 still read as Push. Of
    // 0x2, 0x3 and 0x9, only the auto kinds 0x3 and 0x9 become Check or Radio.
    EXPECT_EQ(corewin::ButtonKindOf(0x50010000), gs::ButtonKind::Push);
    EXPECT_EQ(corewin::ButtonKindOf(0x3), gs::ButtonKind::Check);  // auto check box
    EXPECT_EQ(corewin::ButtonKindOf(0x9), gs::ButtonKind::Radio);  // auto radio button
    EXPECT_EQ(corewin::ButtonKindOf(0xB), gs::ButtonKind::Check);  // owner-draw bits read as check
    EXPECT_EQ(corewin::ButtonKindOf(0x2), gs::ButtonKind::Push);
}

// The style goes through the core's LabelStyle and TextFormatFor with the text before it reaches
// DrawText flags. SS_CENTER, SS_RIGHT and SS_NOPREFIX become DT_CENTER, DT_RIGHT and DT_NOPREFIX.
// SS_ENDELLIPSIS 0x4000 becomes DT_END_ELLIPSIS 0x8000, and SS_PATHELLIPSIS 0x8000 becomes 0x4000.
TEST(CoreEvents, LabelDrawTextFlagsFromStaticStyle) {
    struct Case {
        DWORD style;
        const char* text;
        UINT flags;
    };
    const Case cases[] = {
        {0x0, "title", 0},
        {0x1, "x", 0x1},
        {0x2, "x", 0x2},
        {0x80, "x", 0x800},
        {0x4000, "x", 0x8000},
        {0x8000, "x", 0x4000},
        {0xC000, "x", 0x40000},
        {0x200 | 0x20 | 0xD, "a\tb", 0x40 | 0x1},  // centre-image and other bits map to nothing
        {0x83, "", 0x1 | 0x2 | 0x800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const gs::LabelStyle style = corewin::LabelStyleOf(c.style);
        EXPECT_EQ(corewin::DrawTextFlagsOf(gs::TextFormatFor(style, c.text)), c.flags);
    }
    // SS_CENTERIMAGE 0x200 shows up as the label's centre_lines field rather than as a DrawText
    // flag.
    EXPECT_TRUE(corewin::LabelStyleOf(0x200).centre_lines);
    EXPECT_FALSE(corewin::LabelStyleOf(0x1).centre_lines);
}

TEST(CoreEvents, GameButtonIdsHitZoneAndPoints) {
    const std::pair<gs::GameButton, int> ids[] = {
        {gs::GameButton::Close, 1010},   {gs::GameButton::Cache, 1011},    {gs::GameButton::Tray, 1014},
        {gs::GameButton::Window, 1015},  {gs::GameButton::Minimise, 1016}, {gs::GameButton::Pay, 1018},
        {gs::GameButton::Web, 1019},     {gs::GameButton::Service, 1020},  {gs::GameButton::Forum, 1021},
        {gs::GameButton::Refresh, 1022},
    };
    // Control ids map both ways for all ten buttons; 1012 and 1017 have no button.
    for (const auto& [button, id] : ids) {
        SCOPED_TRACE(id);
        EXPECT_EQ(corewin::ControlIdOf(button), id);
        EXPECT_EQ(corewin::GameButtonOfControlId(id), button);
    }
    EXPECT_FALSE(corewin::GameButtonOfControlId(1012).has_value());  // the browser's placeholder
    EXPECT_FALSE(corewin::GameButtonOfControlId(1017).has_value());  // the picture

    // 13 is HTTOPLEFT, and None maps to 0, HTNOWHERE.
    EXPECT_EQ(corewin::HitTestCodeOf(gs::HitZone::TopLeft), 13);
    EXPECT_EQ(corewin::HitTestCodeOf(gs::HitZone::None), 0);
    // x goes in the low 16 bits and y in the high 16 bits: 100 and 31 give 0x001F0064. A -1
    // becomes 0xFFFF in its own half without spilling into the other.
    EXPECT_EQ(static_cast<uint32_t>(corewin::PackPoint(100, 31)), 0x001F0064u);
    EXPECT_EQ(static_cast<uint32_t>(corewin::PackPoint(-1, 2)), 0x0002FFFFu);
    EXPECT_EQ(static_cast<uint32_t>(corewin::PackPoint(3, -1)), 0xFFFF0003u);
}
