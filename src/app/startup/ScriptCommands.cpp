#include "app/startup/ScriptCommands.h"

#include <cmath>
#include <cstdlib>

#include "engine/files/FileUtils.h"
#include "engine/harness/ScriptRunner.h"
#include "host/linux/camera/CameraControl.h"
#include "storage/db/SqLiteManager.h"

void addSettingCommands(eng::ScriptRunner& runner) {
    runner.addCommand("expect-setting", [](const std::vector<std::string>& args, const std::string&) {
        if (args.size() != 2) return std::string("usage: expect-setting KEY VALUE");
        const std::string path = SqLiteManager::cataloguePath();
        if (!eng::FileUtils::getInstance().isFileExist(path))
            return "no catalogue at " + path + " yet (start-up installs it 0.3 s after the splash appears)";
        const std::string have = SqLiteManager::getInstance().getKeyValue("Settings", args[0]);
        if (have == args[1]) return std::string();
        return "setting \"" + args[0] + "\" reads \"" + have + "\", not \"" + args[1] + "\"";
    });
}

void addCameraCommands(eng::ScriptRunner& runner, const linuxhost::CameraControl& camera) {
    runner.addCommand("expect-camera", [&camera](const std::vector<std::string>& args, const std::string&) {
        const std::string usage = "usage: expect-camera running|flash|facing|zoom|source VALUE";
        if (args.size() != 2) return usage;
        const std::string& key = args[0];
        const std::string& want = args[1];
        std::string have;
        if (key == "zoom") {
            char* end = nullptr;
            const double wanted = std::strtod(want.c_str(), &end);
            if (want.empty() || *end) return "zoom " + want + " is not a number";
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
        if (have == want) return std::string();
        return "camera " + key + " is " + have + ", not " + want;
    });
}
