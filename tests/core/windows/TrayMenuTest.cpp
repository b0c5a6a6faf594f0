#include "core/windows/TrayMenu.h"

#include "../../common/TrayMenuCases.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace gs;

namespace {

const char* ActionName(TrayMenuAction action) {
    switch (action) {
    case TrayMenuAction::EndWindow: return "end";
    case TrayMenuAction::ShowWindow: return "show";
    case TrayMenuAction::None: break;
    }
    return "none";
}

}  // namespace

// The shared table: the entries in display order with their texts, actions and enabled states,
// and no entry beyond them.
TEST(TrayMenu, EntriesAreTheSharedTableInDisplayOrder) {
    const auto cases = gstest::LoadTrayMenuCases(std::string(GS_SOURCE_DIR) + "/tests/fixtures/tray/menu.txt");
    ASSERT_EQ(cases.size(), 2u);
    EXPECT_EQ(std::size(kTrayMenu), cases.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        const TrayMenuItem* item = TrayMenuItemForId(c.position);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item, &kTrayMenu[c.position - 1]);
        EXPECT_EQ(std::string(item->text), c.cp936);
        EXPECT_EQ(item->enabled, c.enabled);
        EXPECT_STREQ(ActionName(item->action), c.action.c_str());
        // A choice comes back as the entry's command and does what the entry says.
        EXPECT_STREQ(ActionName(TrayMenuActionFor(item->command)), c.action.c_str());
    }
    for (int32_t id : {0, 3, -1, 1000, INT32_MIN, INT32_MAX}) EXPECT_EQ(TrayMenuItemForId(id), nullptr) << id;
}
