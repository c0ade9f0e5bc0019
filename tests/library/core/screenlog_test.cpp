// The on-screen log: set-up needs a screen, makes its font once, draws what fits and ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/core/screenlog.h"

namespace {

// The state the fake services read, plus the calls they record, in order.
struct Fake {
    int hasScreen = 1;
    int height = 480;
    std::vector<std::string> calls;
};
// The service lambdas capture nothing, so they reach the fake through this global.
Fake g_fake;

ScreenLogServices FakeServices() {
    ScreenLogServices s;
    s.hasScreen = [] { return g_fake.hasScreen; };
    s.createFont = [](int size, int thickness, int type) {
        g_fake.calls.push_back("font " + std::to_string(size) + " " + std::to_string(thickness) + " " +
                               std::to_string(type));
        // This handle, 536870912 in decimal, is what the draw and delete records must carry.
        return 0x20000000;
    };
    s.deleteFont = [](int handle) {
        g_fake.calls.push_back("delete " + std::to_string(handle));
        return 0;
    };
    s.screenHeight = [] { return g_fake.height; };
    // Packs r, g, b into one int, so white (255, 255, 255) shows up as 16777215 in the draw
    // records.
    s.colorCode = [](int r, int g, int b) { return (r << 16) | (g << 8) | b; };
    s.drawString = [](int x, int y, const char*, int color, int font, int edge) {
        g_fake.calls.push_back("draw " + std::to_string(x) + "," + std::to_string(y) + " " +
                               std::to_string(color) + "/" + std::to_string(edge) + " " +
                               std::to_string(font));
        return 0;
    };
    return s;
}

} // namespace

TEST(ScreenLog, LifeCycle) {
    g_fake = Fake{};
    SetScreenLogServices(FakeServices());
    g_fake.hasScreen = 0;
    // Without a screen, set-up fails before any font is made.
    EXPECT_EQ(InitScreenLog(), -1);
    EXPECT_TRUE(g_fake.calls.empty());

    g_fake.hasScreen = 1;
    EXPECT_EQ(InitScreenLog(), 0);
    EXPECT_EQ(InitScreenLog(), 0);
    EXPECT_EQ(g_fake.calls, std::vector<std::string>{"font 16 4 1"}) << "the font is made once";
    EXPECT_EQ(GetScreenLogFont(), 0x20000000);
    EXPECT_EQ(GetScreenLogFlag(), 0);

    g_fake.calls.clear();
    // Lines are 16 pixels apart: y = 0 and y = 16 fit within 40, and a third line at 32 would end
    // at 48.
    g_fake.height = 40; // two lines fit
    EXPECT_EQ(DrawScreenLog(), 0);
    EXPECT_EQ(g_fake.calls,
              (std::vector<std::string>{"draw 0,0 16777215/0 536870912", "draw 0,16 16777215/0 536870912"}));
    g_fake.calls.clear();
    // 4000 / 16 would allow 250 lines, so the 80 shows a fixed cap.
    g_fake.height = 4000; // at most 80 lines
    DrawScreenLog();
    EXPECT_EQ(g_fake.calls.size(), 80u);

    g_fake.calls.clear();
    EXPECT_EQ(EndScreenLog(), 0);
    // A second end deletes nothing more, and the font then reads as -1.
    EXPECT_EQ(EndScreenLog(), 0);
    EXPECT_EQ(g_fake.calls, std::vector<std::string>{"delete 536870912"});
    EXPECT_EQ(GetScreenLogFont(), -1);
    // Empty services keep later tests from calling into this fake.
    SetScreenLogServices(ScreenLogServices{});
}
