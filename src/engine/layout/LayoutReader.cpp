// The layout reader: documents, the common node properties, children, embedded files and
// timelines. Each node type's own properties are read in the *Types.cpp files.
#include "engine/layout/LayoutReader.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/files/Json.h"
#include "engine/layout/LayoutValues.h"
#include "engine/scene/Director.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Widget.h"

namespace eng {
namespace layout {
namespace {

// Built once, on the first call, and never changed afterwards, so the pointers that findType hands
// out stay valid for the rest of the run. A new node type becomes known to the reader by being
// added to the list in one of these three functions.
const std::vector<NodeType>& nodeTypes() {
    static const std::vector<NodeType> types = [] {
        std::vector<NodeType> t;
        addBasicTypes(t);
        addWidgetTypes(t);
        addScrollTypes(t);
        return t;
    }();
    return types;
}

// The first entry with the name wins, and the comparison is exact, so case matters. Null means an
// unknown type, which readNodeAt turns into a failure listing knownTypes().
const NodeType* findType(const std::string& name) {
    for (const auto& t : nodeTypes())
        if (name == t.name) return &t;
    return nullptr;
}

std::string knownTypes() {
    std::string s;
    for (const auto& t : nodeTypes()) s += (s.empty() ? "" : ", ") + std::string(t.name);
    return s;
}

// Keeps the trailing slash so that a file name can be appended directly: "ui/menu.csb" gives
// "ui/". A path without a slash gives an empty string, which loadSheets takes as no directory to
// try.
std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Sets only what the file mentions, so an absent key leaves the value the type's create function
// gave the node. Each key is asked for through Props, which also marks it as known; a property
// added to the format has to be read before finish() runs or it is rejected there.
void applyCommon(Node* n, Props& p, const NodeType& type) {
    Size parent = p.context().parentSize();
    // The file's own anchor comes first, then the type's default. With neither, the node keeps the
    // anchor it was created with.
    if (auto a = p.vec2("anchor")) n->setAnchorPoint(*a);
    else if (type.anchor) n->setAnchorPoint(*type.anchor);
    if (auto s = p.lengths("size", parent)) {
        // Checked after percentages are resolved, because a harmless-looking length can turn
        // negative in a small parent: "100%-60" in a parent 40 points wide comes to -20. Zero is
        // accepted.
        if (s->x < 0 || s->y < 0) p.fail("size", "a size cannot be negative");
        n->setContentSize({s->x, s->y});
    }
    if (auto pos = p.lengths("position", parent)) n->setPosition(*pos);
    if (auto s = p.scale("scale")) {
        n->setScaleX(s->x);
        n->setScaleY(s->y);
    }
    if (auto r = p.number("rotation", -36000, 36000)) n->setRotation(*r);
    if (auto z = p.integer("z", -100000, 100000)) n->setLocalZOrder(*z);
    if (auto v = p.boolean("visible")) n->setVisible(*v);
    // The 0 to 255 range is what makes the narrowing to uint8_t lossless.
    if (auto o = p.integer("opacity", 0, 255)) n->setOpacity(uint8_t(*o));
    if (auto c = p.color3("color")) n->setColor(*c);
    if (auto t = p.integer("tag", -1000000, 1000000)) n->setTag(*t);

    // These keys are read only for widgets. On another node they stay unasked for, so finish()
    // reports them as unknown unless the type's create function read them itself.
    if (auto* w = dynamic_cast<ui::Widget*>(n)) {
        if (auto v = p.boolean("touchEnabled")) w->setTouchEnabled(*v);
        if (auto v = p.boolean("enabled")) w->setEnabled(*v);
        if (auto v = p.boolean("bright")) w->setBright(*v);
        if (auto v = p.boolean("swallowTouches")) w->setSwallowTouches(*v);
        if (auto v = p.boolean("propagateTouches")) w->setPropagateTouchEvents(*v);
    }
}

// Checks the outer shape of the document before anything is loaded or built. Every failure throws,
// so the lines below each check, and the functions called after this one, may rely on \"root\"
// being an object.
void parseDocument(const std::string& text, Context& ctx, rapidjson::Document& doc) {
    std::string error;
    if (!parseJson(text, doc, &error)) ctx.fail(error);
    if (!doc.IsObject()) ctx.fail("a layout is a JSON object");
    // A misspelt top-level member is an error and is not skipped, so "timeline" for "timelines"
    // cannot silently lose the animations.
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        std::string k = it->name.GetString();
        if (k != "version" && k != "sheets" && k != "root" && k != "timelines")
            ctx.fail("unknown member \"" + k + "\" (a layout has version, sheets, root and timelines)");
    }
    if (!doc.HasMember("version") || !doc["version"].IsInt()) ctx.fail("no \"version\" number");
    int version = doc["version"].GetInt();
    if (version < 1 || version > LayoutReader::kFormatVersion)
        ctx.fail("format version " + std::to_string(version) + " is not one this reader knows (1 to " +
                 std::to_string(LayoutReader::kFormatVersion) + ")");
    if (!doc.HasMember("root") || !doc["root"].IsObject()) ctx.fail("no \"root\" node");
}

// Has to run before the node tree is read, since Props::picture looks frames up in the cache that
// this fills. The list is optional. A document read from memory passes an empty layoutDir, and its
// sheets are then looked for only through FileUtils under the name as written.
void loadSheets(const rapidjson::Document& doc, Context& ctx, const std::string& layoutDir) {
    if (!doc.HasMember("sheets")) return;
    const auto& sheets = doc["sheets"];
    if (!sheets.IsArray()) ctx.fail("\"sheets\" is a list of sprite-sheet file names");
    FileUtils& files = FileUtils::getInstance();
    for (const auto& s : sheets.GetArray()) {
        if (!s.IsString()) ctx.fail("\"sheets\" is a list of sprite-sheet file names");
        std::string name = s.GetString();
        // A sheet beside the layout serves when the search paths have none of that name.
        if (files.fullPathForFilename(name).empty() && !layoutDir.empty() && files.isFileExist(layoutDir + name))
            name = layoutDir + name;
        std::string error;
        if (!SpriteFrameCache::getInstance().addSpriteFramesWithFile(name, &error)) ctx.fail("sprite sheet " + error);
    }
}

// Stores the value in the key's x and y lengths whatever the property is: single values go to
// x.points and only position and scale use y. `frames` itself is a valid frame, so an animation of
// 60 frames may have a key at 60.
TimelineKey readKey(const rapidjson::Value& v, TimelineProperty property, int frames, Context& ctx) {
    if (!v.IsObject()) ctx.fail("a key is an object with \"frame\" and \"value\"");
    Props p(v, ctx, "key");
    TimelineKey key;
    auto frame = p.integer("frame", 0, frames);
    if (!frame) ctx.fail("a key without \"frame\"");
    key.frame = *frame;
    const rapidjson::Value* value = p.raw("value");
    if (!value) ctx.fail("the key at frame " + std::to_string(key.frame) + " has no \"value\"");
    // Never returns, because ctx.fail throws. The cases below depend on that when they read the
    // value straight after a check.
    auto bad = [&](const char* expected) {
        ctx.fail("the key at frame " + std::to_string(key.frame) + ": \"value\" should be " + expected);
    };
    switch (property) {
    case TimelineProperty::Position: {
        if (!value->IsArray() || value->Size() != 2) bad("[x, y]");
        // Percentages are kept as lengths and not turned into points here, unlike a node's
        // "position", which applyCommon resolves while loading.
        auto x = lengthFromValue((*value)[0]), y = lengthFromValue((*value)[1]);
        if (!x || !y) bad("[x, y] in points or percentages");
        key.x = *x, key.y = *y;
        break;
    }
    case TimelineProperty::Scale:
        // A single number scales both axes, so 1.5 is the same as [1.5, 1.5].
        if (value->IsNumber()) key.x.points = key.y.points = value->GetFloat();
        else if (value->IsArray() && value->Size() == 2 && (*value)[0].IsNumber() && (*value)[1].IsNumber())
            key.x.points = (*value)[0].GetFloat(), key.y.points = (*value)[1].GetFloat();
        else bad("a number or [x, y]");
        break;
    case TimelineProperty::Rotation:
        if (!value->IsNumber()) bad("a number of degrees");
        key.x.points = value->GetFloat();
        break;
    case TimelineProperty::Opacity:
        if (!value->IsInt() || value->GetInt() < 0 || value->GetInt() > 255) bad("a whole number from 0 to 255");
        key.x.points = float(value->GetInt());
        break;
    case TimelineProperty::Visible:
        if (!value->IsBool()) bad("true or false");
        // Visibility travels as a float like the other properties: 1 for shown, 0 for hidden.
        key.x.points = value->GetBool() ? 1.f : 0.f;
        break;
    }
    // Without "ease" the key keeps the default of TimelineKey. A new easing name belongs in this
    // message as well as in easeFromName.
    if (auto e = p.string("ease"); e && !easeFromName(*e, key.ease))
        p.fail("ease", "unknown easing \"" + *e + "\" (linear, constant, quadIn, quadOut, quadInOut, cubicIn, "
                       "cubicOut, cubicInOut, sineIn, sineOut, sineInOut, backIn, backOut)");
    p.finish();
    return key;
}

// Reads one timeline and checks its tracks against the finished tree under `root`, so the nodes
// must have been read first. The result refers to nodes by path text and holds no pointers into
// the tree.
TimelineAnimation readAnimation(const rapidjson::Value& v, Context& ctx, const Node* root) {
    if (!v.IsObject()) ctx.fail("a timeline is an object");
    TimelineAnimation a;
    {
        // A first pass over the same object just for the name, so that later messages can say
        // which timeline they concern. finish() is not called on this Props, which would reject
        // every other key.
        Props p(v, ctx, "timeline");
        auto name = p.string("name");
        if (!name || name->empty()) ctx.fail("a timeline without a \"name\"");
        a.name = *name;
    }
    ctx.path = {"timeline \"" + a.name + "\""};
    Props p(v, ctx, "timeline");
    // The second Props starts with no keys marked as used, so the name is asked for again; without
    // this, finish() would call it an unknown property.
    p.string("name");
    // A missing rate means 60 frames a second, while the length in "frames" has no default and
    // must be given.
    a.frameRate = p.number("frameRate", 1, 1000).value_or(60);
    auto frames = p.integer("frames", 1, 1000000);
    if (!frames) ctx.fail("no \"frames\" (the animation's length)");
    a.frames = *frames;

    if (const auto* tracks = p.raw("tracks")) {
        if (!tracks->IsArray()) p.fail("tracks", "expected a list of tracks");
        for (const auto& t : tracks->GetArray()) {
            if (!t.IsObject()) ctx.fail("a track is an object");
            Props tp(t, ctx, "track");
            TimelineTrack track;
            track.node = tp.string("node").value_or("");
            // An absent or empty "node" skips the lookup. Any other path must lead to a node now,
            // so a renamed node breaks the load and not just the animation.
            if (!track.node.empty() && !findNodeByPath(root, track.node))
                tp.fail("node", "no node \"" + track.node + "\" in the layout");
            // The index in this list is cast straight to TimelineProperty, so the names must stay
            // in the order of that enum's values.
            auto property = tp.choice("property", {"position", "scale", "rotation", "opacity", "visible"});
            if (!property) ctx.fail("a track without a \"property\"");
            track.property = TimelineProperty(*property);
            const auto* keys = tp.raw("keys");
            if (!keys || !keys->IsArray() || keys->Empty()) ctx.fail("a track needs a list of \"keys\"");
            for (const auto& k : keys->GetArray()) track.keys.push_back(readKey(k, track.property, a.frames, ctx));
            // The order must rise strictly: keys at 0, 10, 10 fail with "10 then 10". Keys are not
            // sorted on the author's behalf.
            for (size_t i = 1; i < track.keys.size(); ++i)
                if (track.keys[i].frame <= track.keys[i - 1].frame)
                    ctx.fail("the keys of a track must have rising frame numbers (" +
                             std::to_string(track.keys[i - 1].frame) + " then " + std::to_string(track.keys[i].frame) +
                             ")");
            tp.finish();
            a.tracks.push_back(std::move(track));
        }
    }
    if (const auto* events = p.raw("events")) {
        if (!events->IsArray()) p.fail("events", "expected a list of {\"frame\", \"name\"}");
        for (const auto& e : events->GetArray()) {
            if (!e.IsObject()) ctx.fail("an event is an object with \"frame\" and \"name\"");
            Props ep(e, ctx, "event");
            // Events share the keys' range, 0 to the last frame inclusive, but need no order, and
            // several may fall on one frame.
            auto frame = ep.integer("frame", 0, a.frames);
            auto name = ep.string("name");
            if (!frame || !name) ctx.fail("an event needs \"frame\" and \"name\"");
            ep.finish();
            a.events.push_back({*frame, *name});
        }
    }
    p.finish();
    // Otherwise a fault found before the next timeline's name is known would be reported under
    // this one's.
    ctx.path.clear();
    return a;
}

// A document without "timelines" gives an empty list and is no error. Names must be unique within
// the file, as timelines are played by name.
std::vector<TimelineAnimation> readTimelines(const rapidjson::Document& doc, Context& ctx, const Node* root) {
    std::vector<TimelineAnimation> out;
    if (!doc.HasMember("timelines")) return out;
    const auto& list = doc["timelines"];
    if (!list.IsArray()) ctx.fail("\"timelines\" is a list");
    for (const auto& t : list.GetArray()) {
        TimelineAnimation a = readAnimation(t, ctx, root);
        for (const auto& other : out)
            if (other.name == a.name) ctx.fail("two timelines named \"" + a.name + "\"");
        out.push_back(std::move(a));
    }
    return out;
}

// Names a node for messages: its "name" when it has one, else its place and type, such as "[2
// Button]". It is called before the node has been checked, so it must cope with a value that is no
// object or has no type, which becomes "[2 node]".
std::string childLabel(const rapidjson::Value& v, size_t index) {
    if (v.IsObject() && v.HasMember("name") && v["name"].IsString() && v["name"].GetStringLength() > 0)
        return v["name"].GetString();
    std::string type = v.IsObject() && v.HasMember("type") && v["type"].IsString() ? v["type"].GetString() : "node";
    return "[" + std::to_string(index) + " " + type + "]";
}

// Builds a node and, by recursion, everything below it. The order matters: create, common
// properties, children, afterChildren, then finish() once all readers have asked for their keys.
// The label pushed here is popped only on success; after a throw the whole context is abandoned,
// so its stacks need no unwinding.
RefPtr<Node> readNodeAt(const rapidjson::Value& v, Context& ctx, size_t index) {
    ctx.path.push_back(childLabel(v, index));
    if (!v.IsObject()) ctx.fail("a node is a JSON object");
    if (!v.HasMember("type") || !v["type"].IsString()) ctx.fail("a node without a \"type\"");
    std::string typeName = v["type"].GetString();
    const NodeType* type = findType(typeName);
    if (!type) ctx.fail("unknown type \"" + typeName + "\" (known: " + knownTypes() + ")");

    Props p(v, ctx, typeName);
    // The type was already read from the raw value; asking for it here only marks the key as used.
    p.string("type");
    RefPtr<Node> n = type->create(p);
    if (!n) ctx.fail("the " + typeName + " could not be made");
    if (auto name = p.string("name")) n->setName(*name);
    applyCommon(n.get(), p, *type);

    if (const auto* children = p.raw("children")) {
        if (!children->IsArray()) p.fail("children", "expected a list of nodes");
        // Even an empty list is refused for a type without an adopt function.
        if (!type->adopt) p.fail("children", "a " + typeName + " holds no children");
        // Taken after applyCommon, so the node's size is already set: a child 50% wide in a node
        // 400 wide gets 200. A type whose children live in a different space supplies it through
        // childSpace.
        ctx.parentSizes.push_back(type->childSpace ? type->childSpace(n.get()) : n->getContentSize());
        size_t i = 0;
        for (const auto& c : children->GetArray()) {
            RefPtr<Node> child = readNodeAt(c, ctx, i);
            // The child's own call has popped its label by now, so it is pushed again for adopt,
            // whose failures should name the child and not its parent.
            ctx.path.push_back(childLabel(c, i++));
            // Our reference to the child ends with this turn of the loop, so adopt must leave the
            // parent holding the child if it is to survive.
            type->adopt(n.get(), child.get(), ctx);
            ctx.path.pop_back();
        }
        ctx.parentSizes.pop_back();
    }
    // Runs before finish() because it may still read properties, and after the pop above, so
    // percentages again measure this node's own parent.
    if (type->afterChildren) type->afterChildren(n.get(), p);
    p.finish();
    ctx.path.pop_back();
    return n;
}

// Root and timelines come out of one read, since the timelines are checked against that very tree.
struct Loaded {
    RefPtr<Node> root;
    std::vector<TimelineAnimation> timelines;
};

// Shared by top-level and embedded files. Each step needs the one before: the tree checks its
// pictures against the loaded sheets, and the timelines look up their nodes in the tree. The
// parsed document ends with this call, so nothing returned may point into it.
Loaded readDocument(const std::string& text, Context& ctx, const std::string& layoutDir) {
    rapidjson::Document doc;
    parseDocument(text, ctx, doc);
    loadSheets(doc, ctx, layoutDir);
    Loaded out;
    out.root = readNodeAt(doc["root"], ctx, 0);
    out.timelines = readTimelines(doc, ctx, out.root.get());
    return out;
}

// Always returns false, so a failing caller can log, fill in the message and return in one
// statement. `error` may be null.
bool report(const std::string& message, std::string* error) {
    log::error(message);
    if (error) *error = message;
    return false;
}

// Reads `name` (a file through the search paths) or `text` when `name` is empty.
bool readTop(const std::string* name, const std::string& text, const std::string& sourceName, Size reference,
             Loaded& out, std::string* error) {
    // This is where LayoutError stops and becomes a false result; embedded files throw through to
    // here as well. Other exception types are not caught. `out` is assigned only when the whole
    // read succeeds.
    try {
        Context ctx;
        ctx.where = sourceName;
        // The bottom of the size stack: the root node's percentages measure this.
        ctx.parentSizes = {reference};
        std::string body = text, dir;
        if (name) {
            FileUtils& files = FileUtils::getInstance();
            std::string path = files.fullPathForFilename(*name);
            if (path.empty()) ctx.fail("layout file not found");
            body = files.getStringFromFile(path);
            if (body.empty()) ctx.fail("layout file empty or unreadable");
            // Starts the chain of open files that readEmbeddedFile uses to detect cycles and find
            // neighbouring files. For a document in memory the chain starts empty.
            ctx.files = {path};
            dir = directoryOf(path);
        }
        out = readDocument(body, ctx, dir);
        return true;
    } catch (const LayoutError& e) {
        return report(e.what(), error);
    }
}

Size visibleSize() { return Director::getInstance().getVisibleSize(); }

} // namespace

// The default way of adopting a child. It ignores the context but must keep the parameter to fit
// NodeType::adopt.
void addChildAsIs(Node* parent, Node* child, Context&) { parent->addChild(child); }

// Reads another layout file in place of a node. Failures are thrown through `ctx` or the inner
// context and end the outer load too, so a layout never comes back with an embedded part missing.
RefPtr<Node> readEmbeddedFile(const std::string& file, Context& ctx) {
    FileUtils& files = FileUtils::getInstance();
    std::string path = files.fullPathForFilename(file);
    // The search paths come first, then the directory of the file that is doing the embedding.
    if (path.empty() && !ctx.files.empty() && files.isFileExist(directoryOf(ctx.files.back()) + file))
        path = directoryOf(ctx.files.back()) + file;
    if (path.empty()) ctx.fail("embedded layout \"" + file + "\" not found");
    // Compares resolved paths along the current chain only. A embedding B embedding A fails at the
    // second A, while one file used twice side by side is fine, as each use extends its own copy
    // of the chain.
    if (std::find(ctx.files.begin(), ctx.files.end(), path) != ctx.files.end())
        ctx.fail("embedded layout \"" + file + "\" contains itself");
    std::string body = files.getStringFromFile(path);
    if (body.empty()) ctx.fail("embedded layout \"" + file + "\" empty or unreadable");

    // Labels start afresh in the embedded file, and `where` carries the outer position, so a
    // message shows both. The embedded root measures its percentages against the same size as the
    // node it stands for.
    Context inner;
    inner.where = ctx.where + ": " + ctx.nodePath() + " (" + file + ")";
    inner.files = ctx.files;
    inner.files.push_back(path);
    inner.parentSizes = {ctx.parentSize()};
    // Only the tree is kept. Timelines in the embedded file are still read, so a fault in them
    // fails the load, but they are then dropped.
    return readDocument(body, inner, directoryOf(path)).root;
}

} // namespace layout

RefPtr<Node> LayoutReader::load(const std::string& name, std::string* error) {
    return load(name, layout::visibleSize(), error);
}

RefPtr<Node> LayoutReader::load(const std::string& name, Size reference, std::string* error) {
    layout::Loaded out;
    if (!layout::readTop(&name, {}, name, reference, out, error)) return nullptr;
    return out.root;
}

RefPtr<Node> LayoutReader::loadFromText(const std::string& text, const std::string& sourceName, Size reference,
                                        std::string* error) {
    layout::Loaded out;
    if (!layout::readTop(nullptr, text, sourceName, reference, out, error)) return nullptr;
    return out.root;
}

namespace {
// Moves the animations out of `loaded`, which should not be used for them afterwards. With no
// animations the action is still created, just empty.
ActionTimeline* timelineOf(layout::Loaded& loaded) {
    ActionTimeline* t = ActionTimeline::create();
    for (auto& a : loaded.timelines) t->addAnimation(std::move(a));
    return t;
}
} // namespace

// Loads the complete file, sheets and nodes included, because the tracks are checked against the
// tree. That tree is released on return and is not the one an earlier load() gave; the tracks find
// their nodes by path.
ActionTimeline* LayoutReader::createTimeline(const std::string& name, std::string* error) {
    layout::Loaded out;
    if (!layout::readTop(&name, {}, name, layout::visibleSize(), out, error)) return nullptr;
    return timelineOf(out);
}

ActionTimeline* LayoutReader::createTimelineFromText(const std::string& text, const std::string& sourceName,
                                                     std::string* error) {
    layout::Loaded out;
    if (!layout::readTop(nullptr, text, sourceName, layout::visibleSize(), out, error)) return nullptr;
    return timelineOf(out);
}

} // namespace eng
