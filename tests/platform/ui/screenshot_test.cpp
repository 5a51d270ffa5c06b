// Draws the sample panel offscreen and saves it as a PNG under the build tree, so that
// a person can look at what the layer draws (build/screenshots/ui_sample_panel.png).
#include "sample_panel.h"

#include "temp_dir.h"
#include <QImage>
#include <QWidget>

using namespace sample;

TEST_F(SamplePanelTest, SamplePanelIsDrawnToAPicture) {
    SetCtrlVal(panel, kMessages, "Test UUT stopped by test failure.\n");
    SetCtrlVal(panel, kName, "1234567");
    SetCtrlVal(panel, kMode, 1);
    CheckListItem(panel, kSteps, 0, 1);
    SetListItemImage(panel, kSteps, 2, VAL_FOLDER);
    SetCtrlAttribute(panel, kProgress, ATTR_VISIBLE, 1);
    SetCtrlVal(panel, kProgress, 40.0);
    SetCtrlVal(panel, kClock, "14:03:27  05-Mar-2026");
    ProcessSystemEvents();
    std::string path = testsupport::ScreenshotPath("ui_sample_panel.png");
    ASSERT_TRUE(ui_testing::SavePanelImage(panel, path));
    QWidget *window = ui_testing::CtrlWidget(panel, kOk)->window();
    QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), window->size());
    EXPECT_GE(image.height(), 380); // the menu bar above the panel's area
    EXPECT_EQ(ui_testing::LayoutFaults(panel), std::vector<std::string>{});
}
