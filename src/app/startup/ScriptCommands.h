#pragma once
// The application's own commands for scripted runs.
namespace eng {
class ScriptRunner;
}

// expect-setting KEY VALUE: the catalogue's setting KEY reads VALUE. Fails with a message
// while there is no catalogue file, instead of opening (and so ending the process on) a
// missing one.
void addSettingCommands(eng::ScriptRunner& runner);
