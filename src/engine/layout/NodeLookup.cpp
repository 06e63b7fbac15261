/*
 * Searches a node tree level by level with a queue, and resolves a slash-separated path by running
 * that search once per name, starting below the node found last.
 */
#include "engine/layout/NodeLookup.h"

#include <deque>

namespace eng {

Node* findNodeByName(const Node* root, const std::string& name) {
    if (!root) return nullptr;
    std::deque<const Node*> queue{root};
    while (!queue.empty()) {
        const Node* n = queue.front();
        queue.pop_front();
        for (const auto& c : n->getChildren()) {
            if (c->getName() == name) return c.get();
            queue.push_back(c.get());
        }
    }
    return nullptr;
}

Node* findNodeByPath(const Node* root, const std::string& path) {
    if (!root || path.empty()) return nullptr;
    const Node* at = root;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string name = path.substr(start, end - start);
        // A leading, doubled or trailing slash ends in null: for "a/" start becomes 2, equal to
        // the size, so the loop runs again on an empty name.
        if (name.empty()) return nullptr;
        at = findNodeByName(at, name);
        if (!at) return nullptr;
        start = end + 1;
    }
    return const_cast<Node*>(at);
}

} // namespace eng
