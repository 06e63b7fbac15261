#pragma once
// A throw-away application setting in which the effect host runs shipped effects straight
// from the source tree: a data directory with a catalogue and the effects directory, the
// shipped cache-control scripts, and archives packed by fxpack from assets/effects/. FX and
// borders are packed from their source folders; a film's lookup picture is made from the
// look its film.txt names, as the asset rules make it.
//
// The engine's files, the catalogue and the effect host are process-wide: make one
// Workspace per process, before anything else asks for FileUtils, FileManager, SqLiteManager
// or FXManager, and with a GL context current (the host's textures need it).
#include <string>

#include "engine/image/Image.h"

namespace fxlook {

class Workspace {
public:
    // dataDir: an existing empty directory that becomes the writable directory; sourceRoot:
    // the project's source tree. Throws std::runtime_error when the catalogue cannot be made.
    Workspace(const std::string& dataDir, const std::string& sourceRoot);

    // Archives into the effects directory; false with a message when the source cannot be read.
    bool packFX(const std::string& key, std::string& error);
    bool packBorder(const std::string& key, std::string& error);
    bool packFilm(const std::string& key, std::string& error);
    bool packFilmLookup(const std::string& key, const eng::Image& lookup, std::string& error);
    // A border of nothing but its script (border.lua), for prints the shipped borders do not
    // describe without their generated frame pictures.
    bool packBorderScript(const std::string& key, const std::string& script, std::string& error);

    // Makes these the effects the host loads (the catalogue's fallback film, FX and border)
    // and lets the host select them (initStructs); false when an archive was not packed.
    bool select(const std::string& film, const std::string& fx, const std::string& border, std::string& error);

    const std::string& sourceRoot() const { return source_; }
    std::string effectsSource() const { return source_ + "assets/effects/"; }

private:
    bool packFolder(const std::string& kind, const std::string& key, const std::string& folder, std::string& error);
    bool writeArchive(const std::string& kind, const std::string& key, const eng::Bytes& zip, std::string& error);

    std::string data_;
    std::string source_;
};

} // namespace fxlook
