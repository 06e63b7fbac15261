// Presets of the user's own that the browser must cope with, through the real program: the
// current one deleted, and one whose effects are no longer installed. A first run installs the
// catalogue and the effects; the test then adds the preset's row (and takes away what the case
// needs gone) before the run under test.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "Pictures.h"
#include "Runs.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;
using e2e::load;
using e2e::meanChroma;
using e2e::runScript;
using testing_support::TempDir;

// The browser's list dragged back to its first entries.
const std::string kToTheTop = "drag listview 540 0\n"
                               "drag listview 540 0\n"
                               "drag listview 540 0\n"
                               "drag listview 540 0\n"
                               "drag listview 540 0\n"
                               "wait 2\n";

// Installs on a first run, then adds the user preset `id`: Soft Silver (black and white), the FX
// `fx` and the Wide border, with a copy of a shipped icon as its own.
void installWithUserPreset(const TempDir& dir, const std::string& id, int fx) {
    const testing_support::ProgramRun install = runScript(dir, "demo", "wait 1\nexpect-scene CameraScene\nback\n");
    ASSERT_EQ(install.status, 0) << install.output;
    const std::string icons = dir / "data/fx/presets/icons/";
    fs::copy_file(icons + "golden_classic_icon.png", icons + "icon_" + id + ".png");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "data/data/orvelline.db").c_str(), &db), SQLITE_OK);
    const std::string sql = "INSERT INTO Favorites VALUES ('" + id + "', 10006, " + std::to_string(fx) +
                            ", 30005, 'Mine', 0, 'icon_" + id + ".png', '', '')";
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

TEST(EndToEnd, DeletingTheCurrentPresetLeavesTheCameraOnTheDefault) {
    TempDir dir;
    installWithUserPreset(dir, "preset_mine", 20002);
    const std::string grey = dir / "grey.png", after = dir / "after.png";
    const testing_support::ProgramRun r = runScript(
        dir, "demo",
        "wait 1\n"
        "tap button_select\n"
        "wait 0.5\n"
        "# the list opens on the current preset; the user's own are first, far above it\n" +
        kToTheTop +
        "tap preset_mine/panel_click\n"
        "expect-setting preset preset_mine\n"
        "wait-camera\n"
        "wait-camera\n"
        "screenshot " + grey + " renderfx\n"
        "tap button_select\n"
        "wait 0.5\n"
        "expect-visible preset_mine/image_highlight\n"
        "# deleting asks first; cancelled, nothing changes\n"
        "tap preset_mine/button_delete\n"
        "tap text_cancel\n"
        "expect-setting preset preset_mine\n"
        "expect-file fx/presets/icons/icon_preset_mine.png\n"
        "tap preset_mine/button_delete\n"
        "tap text_ok\n"
        "expect-setting preset default\n"
        "expect-no-file fx/presets/icons/icon_preset_mine.png\n"
        "expect-count listview/preset_mine 0\n"
        "tap button_close\n"
        "expect-setting preset default\n"
        "expect-scene CameraScene\n"
        "expect-camera running true\n"
        "wait-camera\n"
        "wait-camera\n"
        "screenshot " + after + " renderfx\n"
        "# the browser opens again on the list without it, no entry marked\n"
        "tap button_select\n"
        "wait 0.5\n"
        "expect-count listview/image_highlight 0\n"
        "back\n"
        "expect-camera running true\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_LT(meanChroma(load(grey)), 6) << "the demo through the preset's black-and-white film";
    EXPECT_GT(meanChroma(load(after)), 20) << "the demo through the default's effects";
}

TEST(EndToEnd, APresetWhoseEffectsAreGoneIsListedPickedAndEdited) {
    TempDir dir;
    // The FX names a row that no longer exists; the film's row stays but its archive is gone.
    installWithUserPreset(dir, "preset_lost", 29999);
    ASSERT_TRUE(fs::remove(dir / "data/fx/film/monochrome.zph"));
    const std::string shot = dir / "shot.png";
    const testing_support::ProgramRun r = runScript(
        dir, "demo",
        "wait 1\n"
        "tap button_select\n"
        "wait 0.5\n" +
        kToTheTop +
        "expect-visible preset_lost/panel_edit\n"
        "expect-text preset_lost/text_fx\n"
        "expect-text preset_lost/text_film Soft Silver\n"
        "expect-text preset_lost/text_border Wide\n"
        "tap preset_lost/panel_click\n"
        "expect-setting preset preset_lost\n"
        "expect-scene CameraScene\n"
        "expect-camera running true\n"
        "wait-camera\n"
        "wait-camera\n"
        "screenshot " + shot + " renderfx\n"
        "tap button_select\n"
        "wait 0.5\n"
        "tap preset_lost/button_edit\n"
        "wait 0.5\n"
        "expect-setting preset_new false\n"
        "expect-count panel_sample 1\n"
        "expect-text text_preset_name Mine\n"
        "# an FX picked mends the preset\n"
        "tap button_fx\n"
        "wait 0.2\n"
        "tap panel_fx/20002\n"
        "tap button_save\n"
        "wait 0.5\n"
        "expect-count panel_sample 0\n"
        "expect-text preset_lost/text_fx Fine Grain\n"
        "tap preset_lost/panel_click\n"
        "expect-camera running true\n"
        "wait-camera\n");
    ASSERT_EQ(r.status, 0) << r.output;
    // The camera fell back to a film it has rather than showing nothing.
    EXPECT_GT(meanChroma(load(shot)), 20) << "the demo through the fallback film";
}

} // namespace
