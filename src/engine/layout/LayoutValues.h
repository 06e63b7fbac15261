#pragma once
// Inside the layout reader: the reading context (which file, which node, for messages), a
// node's properties with the keys it has used, and the value forms of the format
// (docs/layouts.md). A bad value throws LayoutError, which the reader turns into its one
// error result; nothing else in the engine sees these exceptions.
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/layout/ActionTimeline.h"
#include "engine/ui/Picture.h"

namespace eng {
class Node;
namespace ui {
class Panel;
}
} // namespace eng

namespace eng::layout {

class LayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Context {
    // "Outer.csb: panel/item (Inner.csb)": where the file being read sits, for messages.
    std::string where;
    std::vector<std::string> files; // the chain of files being read (embedding cycles)
    std::vector<std::string> path;  // node names from the root of the current file
    std::vector<Size> parentSizes;  // what percentages measure, innermost last
    Size parentSize() const { return parentSizes.empty() ? Size() : parentSizes.back(); }
    std::string nodePath() const;
    [[noreturn]] void fail(const std::string& what) const;
};

// A picture named by a layout: a sprite frame, or a file.
struct PictureRef {
    std::string name;
    ui::PictureSource source = ui::PictureSource::SpriteFrame;
};

class Props {
public:
    Props(const rapidjson::Value& object, Context& context, std::string typeName);

    bool has(const char* key) const;
    const std::string& typeName() const { return type_; }
    Context& context() { return context_; }

    // Each returns nothing when the key is absent and throws when its value is bad.
    std::optional<bool> boolean(const char* key);
    std::optional<float> number(const char* key, float min, float max);
    std::optional<int> integer(const char* key, int min, int max);
    std::optional<std::string> string(const char* key);
    std::optional<Color3B> color3(const char* key);
    std::optional<Color4B> color4(const char* key);
    std::optional<Vec2> vec2(const char* key);            // [x, y] in plain numbers
    std::optional<Vec2> scale(const char* key);           // a number or [x, y]
    std::optional<Vec2> lengths(const char* key, Size of); // [x, y], each a length of `of`
    std::optional<ui::Insets> insets(const char* key);    // [left, top, right, bottom]
    // A picture that must exist (the frame in the frame cache, the file readable).
    std::optional<PictureRef> picture(const char* key);
    // One of `choices`; its index.
    std::optional<int> choice(const char* key, const std::vector<const char*>& choices);
    const rapidjson::Value* raw(const char* key); // marks the key used

    // Throws for a key nobody asked for.
    void finish() const;

    [[noreturn]] void fail(const char* key, const std::string& what) const;

private:
    const rapidjson::Value* get(const char* key);
    const rapidjson::Value& object_;
    Context& context_;
    std::string type_;
    std::set<std::string> used_;
};

// A length: a number of points, "50%", "100%-60" or "50%+12.5" (a percentage of the parent's
// size on that axis, plus or minus points). Nothing for other text.
std::optional<Length> parseLength(const std::string& text);
std::optional<Length> lengthFromValue(const rapidjson::Value& v);
std::optional<Color4B> colorFromValue(const rapidjson::Value& v, bool allowAlpha);

// The node types: each creates its node from the properties that belong to its type.
void addChildAsIs(Node* parent, Node* child, Context& context);

struct NodeType {
    const char* name;
    RefPtr<Node> (*create)(Props& props);
    // The format's default anchor point for the type; none: the node keeps its own (embedded
    // layouts keep their root's).
    std::optional<Vec2> anchor;
    // How a child from "children" joins the node; null: the type holds no children.
    void (*adopt)(Node* parent, Node* child, Context& context) = addChildAsIs;
    // What the children's percentages measure; null: the node's content size.
    Size (*childSpace)(Node* node) = nullptr;
    // Properties that need the children in place (a page view's current page).
    void (*afterChildren)(Node* node, Props& props) = nullptr;
};

// The background properties of a panel (scroll views are panels too).
void readPanel(Props& props, ui::Panel* panel);
void addBasicTypes(std::vector<NodeType>& types);
void addWidgetTypes(std::vector<NodeType>& types);
void addScrollTypes(std::vector<NodeType>& types);

// Reads a whole node tree below the current context (used for "File" nodes too).
RefPtr<Node> readNode(const rapidjson::Value& value, Context& context);
// Reads an embedded layout file as a node (the "File" type).
RefPtr<Node> readEmbeddedFile(const std::string& file, Context& context);

} // namespace eng::layout
