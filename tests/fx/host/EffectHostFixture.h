#pragma once
// A fresh application setting for the effect host: a temporary data directory with a real
// catalogue (the shipped schema and fallback rows), an asset root holding the shipped
// cache-control scripts, and real effect archives packed by fxpack into the effects
// directory: the shipped FX "clean" and border "none" from their source folders, and the
// films "neutral" (identity lookup) and "warm" with lookup pictures made here.
#include <functional>
#include <map>
#include <string>

#include "GLFixture.h"
#include "TempDir.h"
#include "engine/base/Bytes.h"
#include "engine/image/Image.h"

namespace fxhosttest {

// The 512 x 512 lookup picture of a look: 8 x 8 tiles of 64 x 64, blue picks the tile, red
// runs right, green runs down; `look` maps input levels 0..255 to output levels.
eng::Image lookupPicture(const std::function<eng::Color4B(int r, int g, int b)>& look);
eng::Image identityLookup();
// A warm look with curves, so a wrong lookup cannot pass for the right one.
eng::Image warmLookup();

class EffectHostTest : public testing_support::GLTest {
protected:
    void SetUp() override;

    // Packs the source folder of a shipped effect (assets/effects/<kind>/<key>/) with fxpack.
    void packShipped(const std::string& kind, const std::string& key,
                     const std::map<std::string, eng::Bytes>& extra = {});
    // Packs an effect made of these files (name -> content); .fs files may include the shared
    // snippets.
    void packEffect(const std::string& kind, const std::string& key, const std::map<std::string, eng::Bytes>& files);
    void packEffect(const std::string& kind, const std::string& key, const std::map<std::string, std::string>& files);
    // Runs statements on the catalogue from outside the application.
    void sql(const std::string& statements);
    // Replaces a shipped script of the asset root before the host is first used.
    void writeScript(const std::string& name, const std::string& text);

    std::string catalogue() const { return data / "data/orvelline.db"; }

    testing_support::TempDir data, assets, work;
};

eng::Bytes bytesOf(const std::string& text);
eng::Bytes png(const eng::Image& image);

} // namespace fxhosttest
