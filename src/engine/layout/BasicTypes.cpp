// Layout node types that are not controls: Node, Sprite, LayerColor, Text (a widget only so that
// it can take touches), ParticleSystem and File (another layout embedded here).
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/layout/LayoutValues.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/Text.h"

namespace eng::layout {
namespace {

// These two fill the third field of the rows in addBasicTypes(): the corner for Node and
// LayerColor, the centre for Sprite, Text and ParticleSystem.
constexpr Vec2 kCorner{0, 0};
constexpr Vec2 kCentre{0.5f, 0.5f};

RefPtr<Node> createNode(Props&) { return Node::create(); }

// Properties that are absent set nothing, which leaves the sprite as create() made it.
RefPtr<Node> createSprite(Props& p) {
    auto s = Sprite::create();
    if (auto pic = p.picture("image")) {
        if (pic->source == ui::PictureSource::SpriteFrame) s->setSpriteFrame(pic->name);
        else s->setTexture(pic->name);
    }
    if (auto f = p.boolean("flipX")) s->setFlippedX(*f);
    if (auto f = p.boolean("flipY")) s->setFlippedY(*f);
    // choice() gives the position of the word in the list: 0 for alpha, 1 for additive, 2 for
    // opaque. The list and the tests on the next line must keep the same order.
    if (auto b = p.choice("blend", {"alpha", "additive", "opaque"}))
        s->setBlendMode(*b == 0 ? BlendMode::Alpha : *b == 1 ? BlendMode::Additive : BlendMode::Opaque);
    return s;
}

// Opaque white to start with; no property is read here.
RefPtr<Node> createLayerColor(Props&) { return LayerColor::create({255, 255, 255, 255}); }

// {"color": ..., "offset": [x, y]} or {"color": ..., "width": n}
Color4B effectColor(Props& sub) { return sub.color4("color").value_or(Color4B{0, 0, 0, 255}); }

// A text is a widget so that layouts can make it touchable ("touchEnabled").
RefPtr<Node> createText(Props& p) {
    auto l = ui::Text::create();
    l->setFontName(p.string("font").value_or("DejaVu Sans"));
    l->setFontSize(p.number("fontSize", 1, 1000).value_or(40));
    if (auto t = p.string("text")) l->setString(*t);
    // The position in the list is cast straight to the enum, here and for vAlign, so the words
    // must stand in the order of the enumerators. Reordering either one would change alignments
    // without any error.
    if (auto a = p.choice("hAlign", {"left", "center", "right"})) l->setHorizontalAlignment(TextHAlignment(*a));
    if (auto a = p.choice("vAlign", {"top", "center", "bottom"})) l->setVerticalAlignment(TextVAlignment(*a));
    if (auto h = p.number("lineHeight", 0, 10000)) l->setLineHeight(*h);
    if (const auto* v = p.raw("shadow")) {
        // What follows reads the value as an object, so it counts on fail() not returning.
        if (!v->IsObject()) p.fail("shadow", "expected {\"color\": ..., \"offset\": [x, y]}");
        Props sub(*v, p.context(), "shadow");
        Color4B c = effectColor(sub);
        // An empty object is enough for a shadow: black, 2 to the right on x and -2 on y. The
        // outline below likewise falls back to a width of 1.
        l->enableShadow(c, sub.vec2("offset").value_or(Vec2{2, -2}));
        sub.finish();
    }
    if (const auto* v = p.raw("outline")) {
        if (!v->IsObject()) p.fail("outline", "expected {\"color\": ..., \"width\": n}");
        Props sub(*v, p.context(), "outline");
        Color4B c = effectColor(sub);
        l->enableOutline(c, sub.number("width", 0, 100).value_or(1));
        sub.finish();
    }
    return l;
}

// The settings come from a file or from an object in the layout. With neither, the system is made
// from a default ParticleConfig.
RefPtr<Node> createParticleSystem(Props& p) {
    auto file = p.string("file");
    const rapidjson::Value* config = p.raw("config");
    if (file && config) p.fail("config", "give either \"file\" or \"config\", not both");
    std::string error;
    if (file) {
        auto s = ui::ParticleSystem::createWithFile(*file, &error);
        // The loader's own message is preferred; the general one stands in when it left none.
        if (!s) p.fail("file", error.empty() ? "particle file \"" + *file + "\" not readable" : error);
        return s;
    }
    ui::ParticleConfig c;
    if (config) {
        if (!config->IsObject()) p.fail("config", "expected an object of emitter settings");
        // fromJson() takes text, so the object, already parsed as part of the layout, is written
        // back to JSON first.
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> writer(text);
        config->Accept(writer);
        if (!ui::ParticleConfig::fromJson(text.GetString(), c, &error)) p.fail("config", error);
    }
    return ui::ParticleSystem::create(c);
}

RefPtr<Node> createFile(Props& p) {
    auto file = p.string("file");
    // An empty name is refused like a missing one, and the check must come first because the name
    // is dereferenced below.
    if (!file || file->empty()) p.context().fail("a File node without a \"file\" to embed");
    return readEmbeddedFile(*file, p.context());
}

} // namespace

// Appends to the list and leaves what is in it alone. A new type needs a create function that
// takes Props and a row here; File is the one row without a value in the third field.
void addBasicTypes(std::vector<NodeType>& types) {
    types.push_back({"Node", createNode, kCorner});
    types.push_back({"Sprite", createSprite, kCentre});
    types.push_back({"LayerColor", createLayerColor, kCorner});
    types.push_back({"Text", createText, kCentre, nullptr});
    types.push_back({"ParticleSystem", createParticleSystem, kCentre, nullptr});
    types.push_back({"File", createFile, std::nullopt, nullptr});
}

} // namespace eng::layout
