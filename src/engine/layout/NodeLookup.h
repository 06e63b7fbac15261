#pragma once
// Finding the nodes of a loaded layout by name. Names need not be unique in a layout: a search
// takes the shallowest match, and among matches at one depth the first in child order, so a
// widget's own name wins over a namesake deeper inside one of its siblings.
#include <string>

#include "engine/scene/Node.h"

namespace eng {

// Below `root` (not `root` itself), breadth first; null when there is none.
Node* findNodeByName(const Node* root, const std::string& name);

// A path of names separated by "/" ("panel/panel_dialog/text_title"): each name is searched,
// as findNodeByName does, below the node the previous name found. Null when a name is missing
// or the path is empty.
Node* findNodeByPath(const Node* root, const std::string& path);

// The same, typed: null also when the node found is not a T.
template <class T>
T* findNodeByName(const Node* root, const std::string& name) {
    return dynamic_cast<T*>(findNodeByName(root, name));
}
template <class T>
T* findNodeByPath(const Node* root, const std::string& path) {
    return dynamic_cast<T*>(findNodeByPath(root, path));
}

} // namespace eng
