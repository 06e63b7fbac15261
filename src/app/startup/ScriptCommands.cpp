#include "app/startup/ScriptCommands.h"

#include "engine/files/FileUtils.h"
#include "engine/harness/ScriptRunner.h"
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
