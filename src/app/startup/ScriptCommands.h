#pragma once
// The application's own commands for scripted runs.
namespace eng {
class ScriptRunner;
}
namespace linuxhost {
class CameraControl;
}

// expect-setting KEY VALUE: the catalogue's setting KEY reads VALUE. Fails with a message
// while there is no catalogue file, instead of opening (and so ending the process on) a
// missing one.
void addSettingCommands(eng::ScriptRunner& runner);

// expect-picture-keys NAME PRESET: the saved picture NAME (a pattern with "*" that matches one
// final picture) reads back the film, FX and border keys of the catalogue's preset PRESET.
void addPictureCommands(eng::ScriptRunner& runner);

// expect-camera KEY VALUE: what the host camera was last told, read from `camera` (which
// outlives the runner): "running" true/false, "flash" on/off, "facing" front/back (what
// getCameraFacing answers), "zoom" the amount from 0 to 1 (to within 0.0005), "source" the
// source's kind (demo, file). wait-camera: waits, in real time, for the camera's next frame
// and draws it.
void addCameraCommands(eng::ScriptRunner& runner, linuxhost::CameraControl& camera);
