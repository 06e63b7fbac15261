/*
 * Settles the film, FX and border of a run in two steps. chooseEffects first obtains a preset,
 * which supplies three ids, then runs pick once per effect to load the catalogue record, by the
 * requested key if there is one and by the preset's id otherwise.
 */
#include "develop/command/EffectChoice.h"

#include "fx/host/FXManager.h"
#include "storage/db/SqLiteManager.h"

namespace {

template <class Record, class ByKey, class ById>
bool pick(const char* kind, const std::string& key, int id, const std::string& presetName, Record& out,
          std::string& error, ByKey byKey, ById byId) {
    // A given key decides alone: when it is unknown the call fails and does not fall back to the
    // preset's id.
    if (!key.empty()) {
        if (byKey(out, key)) return true;
        error = std::string("unknown ") + kind + " \"" + key + "\"";
        return false;
    }
    if (byId(out, id)) return true;
    error = "the preset " + presetName + " names " + kind + " " + std::to_string(id) +
            ", which is not in the catalogue";
    return false;
}

} // namespace

bool chooseEffects(SqLiteManager& db, const EffectRequest& request, EffectChoice& out, std::string& error) {
    Favorite preset;
    std::string presetName;
    if (!request.preset.empty()) {
        // The named preset must exist even when film, FX and border are all overridden by key.
        if (!db.getFavoriteByID(preset, request.preset)) {
            error = "unknown preset \"" + request.preset + "\"";
            return false;
        }
        presetName = "\"" + request.preset + "\"";
    } else {
        const std::string current = db.getKeyValue("Settings", "preset");
        if (db.getFavoriteByID(preset, current)) {
            presetName = "\"" + current + "\"";
        } else {
            // Where the host starts when the current preset is gone.
            preset.film = FXManager::kFallbackFilm;
            preset.fx = FXManager::kFallbackFX;
            preset.border = FXManager::kFallbackBorder;
            // Worded to follow "the preset " in pick's message, where the other branches put a
            // quoted id.
            presetName = "of the shipped defaults";
        }
    }
    // The && stops at the first failure, so error describes one effect, and out may by then be
    // partly filled; use it only after true.
    return pick("film", request.film, preset.film, presetName, out.film, error,
                [&](Film& f, const std::string& k) { return db.getFilmByKey(f, k); },
                [&](Film& f, int id) { return db.getFilmByID(f, id); }) &&
           pick("FX", request.fx, preset.fx, presetName, out.fx, error,
                [&](Fx& f, const std::string& k) { return db.getFXByKey(f, k); },
                [&](Fx& f, int id) { return db.getFXByID(f, id); }) &&
           pick("border", request.border, preset.border, presetName, out.border, error,
                [&](Border& b, const std::string& k) { return db.getBorderByKey(b, k); },
                [&](Border& b, int id) { return db.getBorderByID(b, id); });
}
