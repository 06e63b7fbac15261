#pragma once
// Which film, FX and border a development uses: a preset (the one named on the command line,
// else the current one, else the shipped fallback effects) with single effects replaced by
// key. Everything named must be in the catalogue.
#include <string>

#include "storage/db/Records.h"

class SqLiteManager;

struct EffectChoice {
    Film film;
    Fx fx;
    Border border;
};

struct EffectRequest {
    std::string preset; // empty: the setting "preset"
    std::string film, fx, border; // empty: the preset's
};

// False with `error` set when a named preset or key is unknown, or the preset names an
// effect the catalogue does not hold.
bool chooseEffects(SqLiteManager& db, const EffectRequest& request, EffectChoice& out, std::string& error);
