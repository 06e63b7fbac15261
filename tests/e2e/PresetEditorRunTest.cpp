// The road of a preset of the user's own through the real program, `orvelline --headless
// --script FILE`: from the camera to the preset browser, a new preset composed in the editor
// (film, FX and border picked in the grids, a name typed), saved and listed first with its icon,
// edited, and deleted. Every touch goes through the view's input path; the test reads what is
// left in the icon directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runs.h"
#include "TempDir.h"

namespace {

using e2e::filesIn;
using e2e::runScript;
using testing_support::TempDir;

TEST(EndToEnd, APresetIsComposedSavedListedFirstEditedAndDeleted) {
    TempDir dir;
    const testing_support::ProgramRun r = runScript(
        dir, "demo",
        "wait 1\n"
        "tap button_select\n"
        "wait 0.5\n"
        "tap button_new\n"
        "wait 0.5\n"
        "expect-setting preset_new true\n"
        "tap panel_film/10006\n"
        "tap button_fx\n"
        "wait 0.2\n"
        "tap panel_fx/20002\n"
        "tap button_border\n"
        "wait 0.2\n"
        "tap panel_border/30005\n"
        "# saving without a name asks for one and writes nothing\n"
        "tap button_save\n"
        "tap text_ok\n"
        "expect-no-file fx/presets/icons/icon_*.png\n"
        "tap textfield_preset_name\n"
        "type Long walk\n"
        "key enter\n"
        "expect-text text_preset_name Long walk\n"
        "tap button_save\n"
        "wait 0.5\n"
        "expect-file fx/presets/icons/icon_*.png\n"
        "# saved, the editor has closed over the browser\n"
        "expect-count panel_sample 0\n"
        "expect-visible button_new\n"
        "# the only preset of the user's own is the one with an edit button\n"
        "tap button_edit\n"
        "wait 0.5\n"
        "expect-setting preset_new false\n"
        "expect-text text_preset_name Long walk\n"
        "tap button_border\n"
        "wait 0.2\n"
        "tap panel_border/30004\n"
        "# closing with the change unsaved asks; staying keeps the editor\n"
        "tap button_close\n"
        "tap text_ok\n"
        "expect-count panel_sample 1\n"
        "tap button_save\n"
        "wait 0.5\n"
        "expect-count panel_sample 0\n"
        "expect-file fx/presets/icons/icon_*.png\n"
        "wait 0.5\n"
        "tap button_delete\n"
        "tap text_ok\n"
        "expect-no-file fx/presets/icons/icon_*.png\n");
    ASSERT_EQ(r.status, 0) << r.output;
    // Nothing of the preset is left, not even an unfinished icon.
    for (const std::string& name : filesIn(dir / "data/fx/presets/icons"))
        EXPECT_TRUE(name.rfind("icon_", 0) != 0 && name[0] != '.') << name;
}

} // namespace
