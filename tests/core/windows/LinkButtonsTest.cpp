#include "core/windows/LinkButtons.h"

#include "../../common/LinkCases.h"

#include <gtest/gtest.h>

#include <string>

using namespace gs;

// The shared table: what each configured value hands to the player's default handler.
TEST(LinkButtons, SharedTable) {
    const auto cases = gstest::LoadLinkCases(std::string(GS_SOURCE_DIR) + "/tests/fixtures/links/cases.txt");
    ASSERT_GE(cases.size(), 3u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> opened = LinkToOpen(c.configured);
        EXPECT_EQ(opened.has_value(), c.opens);
        if (opened && c.opens) {
            EXPECT_EQ(*opened, c.opened);
        }
    }
}

// Each link button reads its own address key; the other buttons open nothing, and a missing
// key is an empty one.
TEST(LinkButtons, EachButtonReadsItsOwnKey) {
    ConfigStore config;
    config.Set("game_paybtn_url", "gstestopen:pay");
    config.Set("game_webbtn_url", "gstestopen:web");
    config.Set("game_servicebtn_url", "gstestopen:service");
    config.Set("game_closebtn_url", "gstestopen:close");
    const struct {
        GameButton button;
        const char* opens;  // null: nothing
    } cases[] = {
        {GameButton::Pay, "gstestopen:pay"},
        {GameButton::Web, "gstestopen:web"},
        {GameButton::Service, "gstestopen:service"},
        {GameButton::Forum, nullptr},  // its key is missing
        {GameButton::Close, nullptr},
        {GameButton::Refresh, nullptr},
        {GameButton::Tray, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.button));
        const std::optional<std::string> opened = LinkToOpen(config, c.button);
        ASSERT_EQ(opened.has_value(), c.opens != nullptr);
        if (opened) {
            EXPECT_EQ(*opened, c.opens);
        }
    }
}
