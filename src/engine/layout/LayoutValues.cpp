/*
 * Turns JSON values into the typed values of the layout format and reports bad ones by throwing. A
 * Props getter looks its key up through get(), which records the key as used, then checks and
 * converts the value; an absent key gives nothing, and a bad one goes through Props::fail to
 * Context::fail, which adds the file and node path and throws LayoutError. Once all readers of an
 * object have asked for their keys, finish() compares the record with the object's members, so it
 * has to come last. The free parsers for lengths and colours return nothing on bad input and leave
 * the message to their caller.
 */
#include "engine/layout/LayoutValues.h"

#include <cmath>
#include <cstdlib>

#include "engine/gl/Caches.h"
#include "engine/scene/SpriteFrameCache.h"

namespace eng::layout {
namespace {

// Shows a value in an error message. Arrays and objects are only named by kind, which keeps
// messages short, and numbers are rounded to six significant digits by %g.
std::string describe(const rapidjson::Value& v) {
    if (v.IsString()) return std::string("\"") + v.GetString() + "\"";
    if (v.IsNumber()) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v.GetDouble());
        return buf;
    }
    if (v.IsBool()) return v.GetBool() ? "true" : "false";
    if (v.IsNull()) return "null";
    if (v.IsArray()) return "an array";
    return "an object";
}

// A number from the whole text, or nothing.
std::optional<float> parseNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const char* begin = text.c_str();
    char* end = nullptr;
    float v = std::strtof(begin, &end);
    // The end check refuses trailing text such as "12px", and isfinite refuses "inf", "nan" and
    // numbers too large for a float, all of which strtof itself accepts or turns into infinity.
    if (end != begin + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Returns -1 for a character that is no hex digit, so callers must test before combining digits.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

// Joins the labels with slashes, as in "panel/item". With no labels it gives "(document)", a form
// fail() never prints because it leaves an empty path out.
std::string Context::nodePath() const {
    std::string p;
    for (const auto& n : path) p += (p.empty() ? "" : "/") + n;
    return p.empty() ? "(document)" : p;
}

// The single place where LayoutError is thrown in this file. It never returns, which lets callers
// use a value right after the check that guards it.
void Context::fail(const std::string& what) const {
    throw LayoutError(where + ": " + (path.empty() ? "" : nodePath() + ": ") + what);
}

// Splits the text at the first percent sign: "100%-60" gives 100 percent and -60 points, "50%"
// gives 50 percent and 0 points, and "12.5" gives points alone. The percentage is stored as
// written, 50 and not 0.5.
std::optional<Length> parseLength(const std::string& text) {
    size_t pct = text.find('%');
    if (pct == std::string::npos) {
        auto v = parseNumber(text);
        if (!v) return std::nullopt;
        return Length{*v, 0};
    }
    auto percent = parseNumber(text.substr(0, pct));
    if (!percent) return std::nullopt;
    std::string rest = text.substr(pct + 1);
    // Spaces around the sign are allowed: "100% - 60".
    std::erase(rest, ' ');
    if (rest.empty()) return Length{0, *percent};
    if (rest[0] != '+' && rest[0] != '-') return std::nullopt;
    auto points = parseNumber(rest.substr(1));
    // The sign has been taken off already, and strtof would accept a second one, so "50%+-5" is
    // refused here. A bare sign, as in "50%+", is refused too.
    if (!points || rest.size() < 2 || rest[1] == '+' || rest[1] == '-') return std::nullopt;
    return Length{rest[0] == '-' ? -*points : *points, *percent};
}

std::optional<Length> lengthFromValue(const rapidjson::Value& v) {
    if (v.IsNumber()) {
        float f = v.GetFloat();
        // A JSON number may be a double beyond the range of a float, so finiteness is checked
        // after the conversion.
        if (!std::isfinite(f)) return std::nullopt;
        return Length{f, 0};
    }
    if (v.IsString()) return parseLength(v.GetString());
    return std::nullopt;
}

// Accepts "#RRGGBB" or three whole numbers, plus a fourth component when allowAlpha is set. Alpha
// is 255 when not given.
std::optional<Color4B> colorFromValue(const rapidjson::Value& v, bool allowAlpha) {
    if (v.IsString()) {
        std::string s = v.GetString();
        if (s.size() != 7 && !(allowAlpha && s.size() == 9)) return std::nullopt;
        if (s[0] != '#') return std::nullopt;
        uint8_t c[4] = {0, 0, 0, 255};
        // Takes two digits a turn, with i at 0, 2, 4 and, for nine characters, 6. "#FF8000" gives
        // 15*16+15 = 255, 8*16+0 = 128 and 0.
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            c[i / 2] = uint8_t(hi * 16 + lo);
        }
        return Color4B{c[0], c[1], c[2], c[3]};
    }
    if (v.IsArray()) {
        auto a = v.GetArray();
        if (a.Size() != 3 && !(allowAlpha && a.Size() == 4)) return std::nullopt;
        uint8_t c[4] = {0, 0, 0, 255};
        for (rapidjson::SizeType i = 0; i < a.Size(); ++i) {
            if (!a[i].IsInt() || a[i].GetInt() < 0 || a[i].GetInt() > 255) return std::nullopt;
            c[i] = uint8_t(a[i].GetInt());
        }
        return Color4B{c[0], c[1], c[2], c[3]};
    }
    return std::nullopt;
}

// Keeps references to both the JSON object and the context, so the two must outlive the Props.
Props::Props(const rapidjson::Value& object, Context& context, std::string typeName)
    : object_(object), context_(context), type_(std::move(typeName)) {}

// Does not mark the key as used; a key that is only tested here is still rejected by finish().
bool Props::has(const char* key) const { return object_.HasMember(key); }

const rapidjson::Value* Props::get(const char* key) {
    auto it = object_.FindMember(key);
    if (it == object_.MemberEnd()) return nullptr;
    // Marked as soon as it is found, before its value is checked. Every getter goes through here,
    // which is what keeps finish() accurate.
    used_.insert(key);
    return &it->value;
}

const rapidjson::Value* Props::raw(const char* key) { return get(key); }

void Props::fail(const char* key, const std::string& what) const {
    context_.fail("\"" + std::string(key) + "\": " + what);
}

std::optional<bool> Props::boolean(const char* key) {
    const auto* v = get(key);
    if (!v) return std::nullopt;
    if (!v->IsBool()) fail(key, "expected true or false, not " + describe(*v));
    return v->GetBool();
}

std::optional<float> Props::number(const char* key, float min, float max) {
    const auto* v = get(key);
    if (!v) return std::nullopt;
    if (!v->IsNumber()) fail(key, "expected a number, not " + describe(*v));
    float f = v->GetFloat();
    // Both limits are allowed values. The comparison uses the value after conversion to float.
    if (!std::isfinite(f) || f < min || f > max) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s is outside %g to %g", describe(*v).c_str(), double(min), double(max));
        fail(key, buf);
    }
    return f;
}

std::optional<int> Props::integer(const char* key, int min, int max) {
    const auto* v = get(key);
    if (!v) return std::nullopt;
    // A number written with a fraction, such as 3.0, is not an int to the parser and is refused,
    // as is a whole number too large for an int.
    if (!v->IsInt()) fail(key, "expected a whole number, not " + describe(*v));
    int i = v->GetInt();
    if (i < min || i > max)
        fail(key, describe(*v) + " is outside " + std::to_string(min) + " to " + std::to_string(max));
    return i;
}

std::optional<std::string> Props::string(const char* key) {
    const auto* v = get(key);
    if (!v) return std::nullopt;
    if (!v->IsString()) fail(key, "expected a text, not " + describe(*v));
    // Built with the explicit length, so a text containing a zero character is not cut short.
    return std::string(v->GetString(), v->GetStringLength());
}

std::optional<Color3B> Props::color3(const char* key) {
    const auto* v = get(key);
    if (!v) return std::nullopt;
    auto c = colorFromValue(*v, false);
    if (!c) fail(key, "expected a colour \"#RRGGBB\" or [r, g, b], not " + describe(*v));
    return Color3B{c->r, c->g, c->b};
}

std::optional<Color4B> Props::color4(const char* key) {
    const auto* v = get(key);
    if (!v) return std::nullopt;
    auto c = colorFromValue(*v, true);
    if (!c) fail(key, "expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)], not " + describe(*v));
    return c;
}

std::optional<Vec2> Props::vec2(const char* key) {
    const auto* v = get(key);
    if (!v) return std::nullopt;
    if (!v->IsArray() || v->Size() != 2 || !(*v)[0].IsNumber() || !(*v)[1].IsNumber())
        fail(key, "expected [x, y] in numbers, not " + describe(*v));
    Vec2 r{(*v)[0].GetFloat(), (*v)[1].GetFloat()};
    if (!std::isfinite(r.x) || !std::isfinite(r.y)) fail(key, "not a finite pair");
    return r;
}

std::optional<Vec2> Props::scale(const char* key) {
    const auto* v = get(key);
    if (!v) return std::nullopt;
    if (v->IsNumber()) return Vec2{v->GetFloat(), v->GetFloat()};
    if (v->IsArray() && v->Size() == 2 && (*v)[0].IsNumber() && (*v)[1].IsNumber())
        return Vec2{(*v)[0].GetFloat(), (*v)[1].GetFloat()};
    fail(key, "expected a number or [x, y], not " + describe(*v));
}

// Resolves each axis against its own side of `of`: ["50%", "100%-60"] in 800 by 600 gives 400 and
// 540. The result is plain points and does not follow later changes of the parent's size.
std::optional<Vec2> Props::lengths(const char* key, Size of) {
    const auto* v = get(key);
    if (!v) return std::nullopt;
    if (!v->IsArray() || v->Size() != 2) fail(key, "expected [x, y], not " + describe(*v));
    auto x = lengthFromValue((*v)[0]), y = lengthFromValue((*v)[1]);
    if (!x) fail(key, "not a length: " + describe((*v)[0]) + " (points, \"50%\" or \"100%-60\")");
    if (!y) fail(key, "not a length: " + describe((*v)[1]) + " (points, \"50%\" or \"100%-60\")");
    return Vec2{x->resolve(of.width), y->resolve(of.height)};
}

std::optional<ui::Insets> Props::insets(const char* key) {
    const auto* v = get(key);
    if (!v) return std::nullopt;
    bool ok = v->IsArray() && v->Size() == 4;
    // The loop stops at the first bad entry, and `ok` starts false for a wrong shape, so the
    // entries are never indexed unless there are four.
    for (rapidjson::SizeType i = 0; ok && i < 4; ++i) ok = (*v)[i].IsNumber() && (*v)[i].GetFloat() >= 0;
    if (!ok) fail(key, "expected [left, top, right, bottom], each 0 or more, not " + describe(*v));
    // The file's order differs from that of the Insets fields, so the middle two are swapped: [1,
    // 2, 3, 4] becomes {1, 3, 2, 4}.
    return ui::Insets{(*v)[0].GetFloat(), (*v)[2].GetFloat(), (*v)[1].GetFloat(), (*v)[3].GetFloat()};
}

// A plain text and {"frame": NAME} mean the same, a sprite frame; {"file": NAME} means a picture
// file. The object form must have exactly that one member.
std::optional<PictureRef> Props::picture(const char* key) {
    const auto* v = get(key);
    if (!v) return std::nullopt;
    PictureRef ref;
    if (v->IsString()) {
        ref.name = v->GetString();
    } else if (v->IsObject() && v->MemberCount() == 1 && v->HasMember("file") && (*v)["file"].IsString()) {
        ref.name = (*v)["file"].GetString();
        ref.source = ui::PictureSource::File;
    } else if (v->IsObject() && v->MemberCount() == 1 && v->HasMember("frame") && (*v)["frame"].IsString()) {
        ref.name = (*v)["frame"].GetString();
    } else {
        fail(key, "expected a sprite frame name or {\"file\": NAME}, not " + describe(*v));
    }
    if (ref.name.empty()) fail(key, "the picture's name is empty");
    if (ref.source == ui::PictureSource::SpriteFrame) {
        // Checked at load time, so the sheets that contain the frame must already be in the cache;
        // readDocument loads them before any node.
        if (!SpriteFrameCache::getInstance().getSpriteFrame(ref.name))
            fail(key, "no sprite frame \"" + ref.name + "\" in the loaded sheets");
    } else if (!TextureCache::getInstance().addImage(ref.name)) {
        fail(key, "picture file \"" + ref.name + "\" not found or not readable");
    }
    return ref;
}

// Returns the position in `choices`, which callers may cast to an enum, so reordering a list
// changes its meaning. A value that is not a text falls through to the same message as an unknown
// one.
std::optional<int> Props::choice(const char* key, const std::vector<const char*>& choices) {
    const auto* v = get(key);
    if (!v) return std::nullopt;
    if (v->IsString())
        for (size_t i = 0; i < choices.size(); ++i)
            if (std::string(v->GetString()) == choices[i]) return int(i);
    std::string list;
    for (auto* c : choices) list += std::string(list.empty() ? "" : ", ") + "\"" + c + "\"";
    fail(key, "expected one of " + list + ", not " + describe(*v));
}

// Catches misspelt properties and ones that do not belong to the type. Call it only after the last
// getter, since a key read later would already have been reported as unknown.
void Props::finish() const {
    for (auto it = object_.MemberBegin(); it != object_.MemberEnd(); ++it) {
        std::string k = it->name.GetString();
        if (!used_.count(k)) context_.fail("unknown property \"" + k + "\" for a " + type_);
    }
}

} // namespace eng::layout
