#pragma once
// Layout files: the ".csb" files the screens and dialogs are built from are JSON documents of
// our own format (docs/layouts.md): the sprite sheets to load, a tree of typed nodes with their
// geometry, looks and widget properties, and named timelines. The reader builds the tree and
// the timelines; screens then find their widgets by name (engine/layout/NodeLookup.h).
//
// Any fault — a missing file, malformed JSON, an unknown type or property, a bad value, a
// picture that does not exist — makes the whole load fail with null and one message that
// names the file and the node's path; the message also goes to the log.
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/layout/ActionTimeline.h"
#include "engine/layout/NodeLookup.h"
#include "engine/scene/Node.h"

namespace eng {

class LayoutReader {
public:
    static constexpr int kFormatVersion = 1;

    // The root node of the layout file `name` (looked up through the search paths), with its
    // sprite sheets loaded into the frame cache. Percentages on the root measure the visible
    // size, or `reference` when given.
    static RefPtr<Node> load(const std::string& name, std::string* error = nullptr);
    static RefPtr<Node> load(const std::string& name, Size reference, std::string* error = nullptr);
    // The same from a document in memory; `sourceName` stands for the file in messages.
    static RefPtr<Node> loadFromText(const std::string& text, const std::string& sourceName, Size reference,
                                     std::string* error = nullptr);

    // The file's timelines in one action, to run on the layout's root (or a node above it)
    // and play by name; an empty timeline when the file has none, null when the file fails
    // to load. As with every action's create(), the first reference goes to runAction.
    static ActionTimeline* createTimeline(const std::string& name, std::string* error = nullptr);
    static ActionTimeline* createTimelineFromText(const std::string& text, const std::string& sourceName,
                                                  std::string* error = nullptr);
};

} // namespace eng
