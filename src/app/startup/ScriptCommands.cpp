/*
 * Each function here registers commands as lambdas that answer with a text: empty when the
 * expectation holds, otherwise the usage or what was found instead. The setting and picture
 * commands compare against the catalogue, the picture one also against what a saved file reads
 * back. The camera commands look at the host camera itself, and wait-camera is the one that blocks
 * and then advances the director.
 */
#include "app/startup/ScriptCommands.h"

#include <fnmatch.h>

#include <cmath>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "app/services/Utils.h"
#include "engine/files/FileUtils.h"
#include "engine/harness/ScriptRunner.h"
#include "engine/scene/Director.h"
#include "host/linux/camera/CameraControl.h"
#include "storage/db/SqLiteManager.h"
#include "storage/files/FileManager.h"

void addSettingCommands(eng::ScriptRunner& runner) {
    runner.addCommand("expect-setting", [](const std::vector<std::string>& args, const std::string&) {
        // Wrapped in std::string because all the returns of a lambda without a declared return
        // type must have the same type; a bare literal would not compile beside the others.
        if (args.size() != 2) return std::string("usage: expect-setting KEY VALUE");
        const std::string path = SqLiteManager::cataloguePath();
        if (!eng::FileUtils::getInstance().isFileExist(path))
            return "no catalogue at " + path + " yet (start-up installs it 0.3 s after the splash appears)";
        const std::string have = SqLiteManager::getInstance().getKeyValue("Settings", args[0]);
        if (have == args[1]) return std::string();
        return "setting \"" + args[0] + "\" reads \"" + have + "\", not \"" + args[1] + "\"";
    });
}

void addPictureCommands(eng::ScriptRunner& runner) {
    runner.addCommand("expect-picture-keys", [](const std::vector<std::string>& args, const std::string&) {
        if (args.size() != 2) return std::string("usage: expect-picture-keys NAME PRESET");
        // The name comes from the clock, so a script names it with a pattern; one picture must match.
        const std::string finals = FileManager::getInstance().getPicturePath() + "final/";
        std::vector<std::string> names;
        std::error_code ec;
        // The error code keeps a missing or unreadable directory from throwing: the loop ends at
        // once and the command reports 0 pictures. The extension is compared exactly, so a ".JPG"
        // file is not counted. With FNM_PERIOD a leading dot needs a dot in the pattern: "*"
        // matches "a.jpg" but not ".a.jpg".
        for (std::filesystem::directory_iterator it(finals, ec), end; !ec && it != end; it.increment(ec)) {
            const std::filesystem::path& file = it->path();
            if (file.extension() == ".jpg" && fnmatch(args[0].c_str(), file.stem().c_str(), FNM_PERIOD) == 0)
                names.push_back(file.stem().string());
        }
        // Two matches fail just as none does, since the keys could then be read from the wrong
        // picture.
        if (names.size() != 1)
            return std::to_string(names.size()) + " pictures in " + finals + " are called " + args[0] + ", not one";
        Film film;
        Fx fx;
        Border border;
        if (!SqLiteManager::getInstance().getFavoriteEffects(args[1], film, fx, border))
            return "no preset \"" + args[1] + "\" with its film, FX and border in the catalogue";
        // The picture store's answer: date, width, height, then the film's, FX's and border's keys.
        const std::vector<std::string> info = Utils::infoImage(names[0]);
        const std::string want = film.key + "|" + fx.key + "|" + border.key;
        // An answer that does not have exactly six entries is shown as "nothing", so the fixed
        // indexes 3 to 5 are never read past the end.
        const std::string have = info.size() == 6 ? info[3] + "|" + info[4] + "|" + info[5] : "nothing";
        if (have == want) return std::string();
        return names[0] + " reads " + have + ", not the preset's " + want;
    });
}

void addCameraCommands(eng::ScriptRunner& runner, linuxhost::CameraControl& camera) {
    // The camera's frames come in real time from its own thread, while a script's clock is
    // stepped far faster: a script that wants the live preview on screen waits for it here.
    // The demo paints its scene before its first frame: seconds on a machine busy with tests
    // in parallel, and more under the sanitizers, so the wait is generous.
    static constexpr int kFrameWaitSeconds = 30;
    runner.addCommand("wait-camera", [&camera](const std::vector<std::string>& args, const std::string&) {
        if (!args.empty()) return std::string("usage: wait-camera");
        if (!camera.running()) return std::string("the camera is not running");
        const linuxhost::HostCamera& host = camera.camera();
        // One more than the count at this moment, so frames made earlier do not satisfy the wait:
        // with 7 made, it returns at the 8th or after the time limit.
        if (!host.waitForFramesMade(host.framesMade() + 1, std::chrono::seconds(kFrameWaitSeconds)))
            return "the camera made no frame in " + std::to_string(kFrameWaitSeconds) + " s";
        eng::Director& d = eng::Director::getInstance();
        // The wait itself moves no scripted time; this single step of one frame interval draws
        // what the camera delivered.
        d.advance(d.getAnimationInterval());
        return std::string();
    });
    runner.addCommand("expect-camera", [&camera](const std::vector<std::string>& args, const std::string&) {
        const std::string usage = "usage: expect-camera running|flash|facing|zoom|source VALUE";
        if (args.size() != 2) return usage;
        const std::string& key = args[0];
        const std::string& want = args[1];
        std::string have;
        // Zoom alone is compared as a number. For a wanted 0.5, a camera at 0.5004 passes and one
        // at 0.501 fails, which a comparison of texts could not express.
        if (key == "zoom") {
            char* end = nullptr;
            const double wanted = std::strtod(want.c_str(), &end);
            // strtod stops at the first character it cannot use, so "0.5x" leaves the end on "x"
            // and is refused. An empty text would leave it on the terminator and pass as 0, hence
            // the separate test.
            if (want.empty() || *end) return "zoom " + want + " is not a number";
            // Serves the failure message only; a zoom outside the tolerance falls through to the
            // text comparison at the end, which "0.501000" against "0.5" fails too.
            have = std::to_string(camera.zoom());
            if (std::fabs(camera.zoom() - wanted) <= 0.0005) return std::string();
        } else if (key == "running") {
            have = camera.running() ? "true" : "false";
        } else if (key == "flash") {
            have = camera.getCameraFlash() ? "on" : "off";
        } else if (key == "facing") {
            have = camera.getCameraFacing() ? "front" : "back";
        } else if (key == "source") {
            have = camera.source().name();
        } else {
            return usage;
        }
        // The match is exact and case-sensitive: "True" or "1" does not equal "true".
        if (have == want) return std::string();
        return "camera " + key + " is " + have + ", not " + want;
    });
}
