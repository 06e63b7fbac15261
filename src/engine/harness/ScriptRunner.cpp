/*
 * Runs a text script against the live application: each line becomes input events, clock steps,
 * files written or checks of what the scene holds. runFile loads the text for runText, which feeds
 * runLine one line at a time and stops at the first message it gets back. runLine picks the
 * handler by the first word from commands_, filled by the constructor, and passes it the split
 * words and the raw rest of the line. Handlers look nodes up again on each call, and those that
 * send input finish with a frame so that the next line meets its effect.
 */
#include "engine/harness/ScriptRunner.h"

#include <fnmatch.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/device/Device.h"
#include "engine/files/AtomicWrite.h"
#include "engine/files/FileUtils.h"
#include "engine/image/PendingImage.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Widget.h"

namespace eng {
namespace {

// Walks depth first, parents before their children, and leaves NODE itself out. It goes on below a
// match, so a "row" inside another "row" gives two entries.
void collect(Node* node, const std::string& name, std::vector<Node*>& out) {
    for (auto& c : node->getChildren()) {
        if (c->getName() == name) out.push_back(c.get());
        collect(c.get(), name, out);
    }
}

// The files below the writable directory that PATH names: "*" and "?" match within the last
// part, so that a script finds a file named from the clock. Empty when the path climbs out.
std::vector<std::string> filesMatching(const std::string& path, std::string& error) {
    // Any ".." is refused, even inside a file name. The error is worded to follow "expect-file
    // takes", which the caller puts in front.
    if (path.find("..") != std::string::npos || path.empty() || path[0] == '/') {
        error = "a path below the writable directory";
        return {};
    }
    // The two strings are joined without a separator, so the writable path must end in a slash
    // itself.
    const std::filesystem::path full = FileUtils::getInstance().getWritablePath() + path;
    const std::string pattern = full.filename().string();
    std::vector<std::string> found;
    std::error_code ec;
    // With an error code instead of exceptions, a missing directory simply yields no matches.
    // FNM_PERIOD keeps "*" from matching hidden files, whose leading dot a pattern must spell out.
    // The order is the directory's own, so callers may rely only on whether something was found.
    for (std::filesystem::directory_iterator it(full.parent_path(), ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && fnmatch(pattern.c_str(), it->path().filename().c_str(), FNM_PERIOD) == 0)
            found.push_back(it->path().string());
    return found;
}

// The whole word must be a number: "1.5" is consumed to its end, while "1.5s" stops at the "s" and
// fails. An empty string also stops at its terminator, hence the separate test. OUT is overwritten
// even on failure.
bool parseFloat(const std::string& s, float& out) {
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return end && *end == '\0' && !s.empty();
}

std::string jsonEscape(const std::string& s) {
    std::string o;
    // Unsigned, because a signed char would make the bytes of UTF-8 text negative and send them
    // into the control character case below; as it is they pass through unchanged.
    for (unsigned char c : s) {
        switch (c) {
        case '"': o += "\\\""; break;
        case '\\': o += "\\\\"; break;
        case '\n': o += "\\n"; break;
        case '\t': o += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                o += buf;
            } else {
                o += char(c);
            }
        }
    }
    return o;
}

std::string num(float v) {
    char buf[32];
    // Six significant digits hide float noise, so that 0.1f is written as 0.1 and dumps compare
    // well.
    std::snprintf(buf, sizeof buf, "%.6g", double(v));
    return buf;
}

// The node's rectangle in design points (origin bottom left).
Rect worldRect(Node* n) {
    Affine t = n->getNodeToWorldTransform();
    Size s = n->getContentSize();
    Vec2 a = t.apply({0, 0}), b = t.apply({s.width, s.height});
    // A mirrored node swaps its corners, so the smaller coordinate becomes the origin: corners at
    // x = 100 and x = 40 give origin 40 and width 60.
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// Writes one object without a trailing comma or newline; the caller adds these, since only it
// knows whether a sibling follows.
void dumpNode(Node* n, std::ostringstream& o, int depth) {
    std::string pad(size_t(depth) * 2, ' ');
    const Rect world = worldRect(n);
    o << pad << "{\"type\": \"" << n->getTypeName() << "\", \"name\": \"" << jsonEscape(n->getName())
      << "\", \"visible\": " << (n->isVisible() ? "true" : "false") << ", \"position\": [" << num(n->getPosition().x)
      << ", " << num(n->getPosition().y) << "], \"size\": [" << num(n->getContentSize().width) << ", "
      << num(n->getContentSize().height) << "], \"rect\": [" << num(world.origin.x) << ", " << num(world.origin.y)
      << ", " << num(world.size.width) << ", " << num(world.size.height) << "]";
    std::string text = n->getDescriptionText();
    if (!text.empty()) o << ", \"text\": \"" << jsonEscape(text) << "\"";
    if (!n->getChildren().empty()) {
        o << ", \"children\": [\n";
        // The comma goes before each child but the first, as JSON allows none after the last.
        bool first = true;
        for (auto& c : n->getChildren()) {
            if (!first) o << ",\n";
            first = false;
            dumpNode(c.get(), o, depth + 1);
        }
        o << "\n" << pad << "]";
    }
    o << "}";
}

// Null while no scene is running; callers have to test for it.
Scene* shownScene() {
    Scene* s = Director::getInstance().getRunningScene();
    return s;
}

// The design point at a node's centre.
Vec2 centreOf(Node* n) {
    Size s = n->getContentSize();
    return n->convertToWorldSpace({s.width / 2, s.height / 2});
}


// A node that a clipping parent has scrolled or cut out of view cannot be touched: a tap at its
// centre would land on whatever is there, and the script would go on as though it had touched
// the node. Empty when the centre is in view.
std::string outOfView(const std::string& path, Node* n) {
    const Vec2 centre = centreOf(n);
    // Every ancestor is asked, not just the nearest, because an inner list may itself be scrolled
    // out of an outer one. Parents that are not widgets do not clip here and are passed over.
    for (const Node* p = n->getParent(); p; p = p->getParent()) {
        auto* clip = dynamic_cast<const ui::Widget*>(p);
        if (clip && clip->clipsChildren() && !clip->containsWorldPoint(centre))
            return "\"" + path + "\" is out of view: its centre is outside a parent that clips it";
    }
    return {};
}

// Steps the clock by one animation interval without waiting in real time.
void oneFrame() { Director::getInstance().advance(Director::getInstance().getAnimationInterval()); }

} // namespace

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string cur;
    // HAVE records that a word has begun even if it holds no characters, so "" gives one empty
    // word while a run of blanks gives none. Quotes may also open in the middle of a word: ab"c
    // d"e is the single word abc de.
    bool inQuote = false, have = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // Tested before the plain quote so that an escaped one does not open or close a group. A
        // backslash before any other character is kept as it is.
        if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
            cur += line[++i];
            have = true;
        } else if (c == '"') {
            inQuote = !inQuote;
            have = true;
        } else if (!inQuote && (c == ' ' || c == '\t')) {
            if (have) words.push_back(cur);
            cur.clear();
            have = false;
        } else {
            cur += c;
            have = true;
        }
    }
    // The last word has no blank after it to close it; an unclosed quote also ends here.
    if (have) words.push_back(cur);
    return words;
}

Node* ScriptRunner::findNode(const std::string& path) {
    Node* current = shownScene();
    if (!current) return nullptr;
    std::stringstream ss(path);
    std::string part;
    while (std::getline(ss, part, '/')) {
        // Empty parts are skipped, so a leading or doubled slash is harmless and an empty path
        // gives the scene itself.
        if (part.empty()) continue;
        std::vector<Node*> matches;
        collect(current, part, matches);
        if (matches.empty()) return nullptr;
        Node* best = nullptr;
        // Each part settles on one node before the next is searched. Of two visible matches with
        // draw orders 3 and 9 the second wins; on a tie the earlier in the tree stays.
        for (Node* m : matches)
            if (m->isVisibleInTree() && (!best || m->getDrawOrder() > best->getDrawOrder())) best = m;
        // With no visible match the first hidden one is taken, which lets expect-hidden find its
        // node.
        current = best ? best : matches.front();
    }
    return current;
}

std::string ScriptRunner::dumpScene() {
    std::ostringstream o;
    if (Scene* s = shownScene()) dumpNode(s, o, 0);
    else o << "null";
    o << "\n";
    return o.str();
}

// The handlers outlive this constructor, so they capture the helper lambdas by value. None
// captures the runner itself, which is why findNode and dumpScene are static.
ScriptRunner::ScriptRunner() {
    auto need = [](const std::vector<std::string>& a, size_t n, const char* usage) -> std::string {
        return a.size() == n ? std::string() : std::string("usage: ") + usage;
    };
    // OUT is null exactly when a message is returned, so handlers may use the node once the
    // message is empty.
    auto nodeAt = [](const std::string& path, Node*& out) -> std::string {
        out = findNode(path);
        return out ? std::string() : "no node at \"" + path + "\"";
    };

    addCommand("wait", [need](auto& a, auto&) {
        if (auto e = need(a, 1, "wait SECONDS"); !e.empty()) return e;
        float s = 0;
        // Zero is accepted, negative times are not.
        if (!parseFloat(a[0], s) || s < 0) return std::string("not a number of seconds: ") + a[0];
        Director::getInstance().advance(s);
        return std::string();
    });
    // Pictures decode on worker threads in real time, which the stepped clock outruns: a
    // script that wants them on screen (the gallery's thumbnails) waits for the workers here,
    // then draws two frames, one to take the decoded pictures up and one to show them.
    addCommand("wait-pictures", [need](auto& a, auto&) {
        if (auto e = need(a, 0, "wait-pictures"); !e.empty()) return e;
        if (!PendingImage::waitForWorkers(std::chrono::seconds(30))) return std::string("pictures still decoding after 30 s");
        for (int i = 0; i < 2; ++i) Director::getInstance().advance(Director::getInstance().getAnimationInterval());
        return std::string();
    });
    // Builds the handlers of three commands from two flags. "press" leaves the touch down across
    // the following lines until a "release", which finds its node anew and lifts at the centre it
    // has by then.
    auto touchCommand = [need, nodeAt](bool press, bool release, const char* usage) {
        return [=](const std::vector<std::string>& a, const std::string&) {
            if (auto e = need(a, 1, usage); !e.empty()) return e;
            Node* n = nullptr;
            if (auto e = nodeAt(a[0], n); !e.empty()) return e;
            if (auto e = outOfView(a[0], n); !e.empty()) return e;
            // Taken once, before any frame runs: the touch ends where it began even if the node
            // moves, and the node is not used again after a frame that might have removed it.
            Vec2 p = centreOf(n);
            if (press) {
                sendTouch(InputEvent::Type::TouchBegan, p);
                oneFrame();
            }
            if (release) {
                sendTouch(InputEvent::Type::TouchEnded, p);
                oneFrame();
            }
            return std::string();
        };
    };
    addCommand("tap", touchCommand(true, true, "tap PATH"));
    addCommand("press", touchCommand(true, false, "press PATH"));
    addCommand("release", touchCommand(false, true, "release PATH"));
    // Takes design points directly, with no node and so no check for clipping.
    addCommand("tap-at", [need](auto& a, auto&) {
        if (auto e = need(a, 2, "tap-at X Y"); !e.empty()) return e;
        Vec2 p;
        if (!parseFloat(a[0], p.x) || !parseFloat(a[1], p.y)) return std::string("not a point: ") + a[0] + " " + a[1];
        sendTouch(InputEvent::Type::TouchBegan, p);
        oneFrame();
        sendTouch(InputEvent::Type::TouchEnded, p);
        oneFrame();
        return std::string();
    });
    addCommand("drag", [need, nodeAt](auto& a, auto&) {
        if (auto e = need(a, 3, "drag PATH X Y"); !e.empty()) return e;
        Node* n = nullptr;
        if (auto e = nodeAt(a[0], n); !e.empty()) return e;
        if (auto e = outOfView(a[0], n); !e.empty()) return e;
        Vec2 to;
        // All arguments are checked before the first event, so a bad line never leaves a touch
        // held down. The target is a point in the design, not an offset from the node.
        if (!parseFloat(a[1], to.x) || !parseFloat(a[2], to.y)) return std::string("not a point: ") + a[1] + " " + a[2];
        Vec2 from = centreOf(n);
        sendTouch(InputEvent::Type::TouchBegan, from);
        oneFrame();
        // Ten moves spread over ten frames, as a finger would.
        for (int i = 1; i <= 10; ++i) {
            // From x = 100 to x = 200 the moves land on 110, 120 and so on to 200, so the last one
            // already reaches the point where the touch ends.
            sendTouch(InputEvent::Type::TouchMoved, from + (to - from) * (float(i) / 10));
            oneFrame();
        }
        sendTouch(InputEvent::Type::TouchEnded, to);
        oneFrame();
        return std::string();
    });
    addCommand("back", [need](auto& a, auto&) {
        if (auto e = need(a, 0, "back"); !e.empty()) return e;
        InputEvent e;
        // Only the release is sent, unlike "key", which sends both halves of the stroke.
        e.type = InputEvent::Type::KeyReleased;
        e.key = KeyCode::Back;
        Director::getInstance().handleInput(e);
        oneFrame();
        return std::string();
    });
    addCommand("type", [](auto&, const std::string& rest) {
        InputEvent e;
        e.type = InputEvent::Type::TextInput;
        // The raw rest of the line is typed, so quotes, backslashes and inner blanks arrive
        // literally.
        e.text = rest;
        Director::getInstance().handleInput(e);
        oneFrame();
        return std::string();
    });
    addCommand("key", [need](auto& a, auto&) {
        if (auto e = need(a, 1, "key NAME"); !e.empty()) return e;
        // Built once, on first use. The message below lists the same names by hand, so a new key
        // has to be added in both places.
        static const std::map<std::string, KeyCode> keys = {
            {"left", KeyCode::Left},           {"right", KeyCode::Right},   {"home", KeyCode::Home},
            {"end", KeyCode::End},             {"backspace", KeyCode::Backspace}, {"delete", KeyCode::Delete},
            {"enter", KeyCode::Enter},         {"paste", KeyCode::Paste},
        };
        auto key = keys.find(a[0]);
        if (key == keys.end())
            return "unknown key \"" + a[0] + "\" (left, right, home, end, backspace, delete, enter, paste)";
        // Pressed and released, as a keyboard sends a short stroke.
        InputEvent e;
        // One event serves for both halves, and both go out before the frame runs.
        e.key = key->second;
        e.type = InputEvent::Type::KeyPressed;
        Director::getInstance().handleInput(e);
        e.type = InputEvent::Type::KeyReleased;
        Director::getInstance().handleInput(e);
        oneFrame();
        return std::string();
    });
    addCommand("clipboard", [](auto&, const std::string& rest) {
        // The raw text is stored with any quotes around it, whereas expect-clipboard strips an
        // outer pair. Without text the clipboard is set to an empty string.
        Device::setClipboardText(rest);
        return std::string();
    });
    addCommand("expect-clipboard", [](auto& a, const std::string& rest) {
        // Tests the words rather than REST, so that a quoted empty text is a valid argument and
        // checks for an empty clipboard.
        if (a.empty()) return std::string("usage: expect-clipboard TEXT");
        // A pattern, for the addresses of pictures named from the clock; quotes keep blanks.
        std::string want = rest;
        if (want.size() >= 2 && want.front() == '"' && want.back() == '"') want = want.substr(1, want.size() - 2);
        const std::string have = Device::getClipboardText();
        // Plain equality comes first because text with pattern characters need not match itself:
        // as a pattern, "a[1]" matches "a1" but not "a[1]".
        if (have == want || fnmatch(want.c_str(), have.c_str(), 0) == 0) return std::string();
        return "the clipboard holds \"" + have + "\", not \"" + want + "\"";
    });
    addCommand("screenshot", [nodeAt](auto& a, auto&) {
        if (a.size() != 1 && a.size() != 2) return std::string("usage: screenshot FILE [PATH]");
        Image img = Director::getInstance().captureScreen();
        if (a.size() == 2) {
            // Only the node's rectangle, so that a script can tell whether one picture changed
            // while everything around it stays.
            Node* n = nullptr;
            if (auto e = nodeAt(a[1], n); !e.empty()) return e;
            GLView* v = Director::getInstance().getOpenGLView();
            const Rect r = worldRect(n);
            const float scale = v->getScale();
            // Edges are rounded, not sizes, so neighbouring nodes share the same pixel boundary.
            // Clamping keeps a node that is partly off screen within the picture.
            const int left = std::clamp(int(std::lround(r.origin.x * scale)), 0, img.width);
            const int right = std::clamp(int(std::lround((r.origin.x + r.size.width) * scale)), 0, img.width);
            // Image rows count from the top, design points from the bottom. With scale 2 and a
            // height of 1000 pixels, a node at y = 100 and 50 high covers rows 700 up to, but not
            // including, 800.
            const int top = std::clamp(int(std::lround(img.height - (r.origin.y + r.size.height) * scale)), 0, img.height);
            const int bottom = std::clamp(int(std::lround(img.height - r.origin.y * scale)), 0, img.height);
            // A node wholly off screen has both edges clamped to the same border and leaves
            // nothing to copy.
            if (right <= left || bottom <= top) return "\"" + a[1] + "\" is outside the frame";
            Image part;
            part.width = right - left;
            part.height = bottom - top;
            part.format = img.format;
            // Columns are turned into byte offsets with this, in whatever format the capture has.
            const size_t pixel = size_t(bytesPerPixel(img.format));
            for (int y = top; y < bottom; ++y)
                part.pixels.insert(part.pixels.end(), img.row(y) + left * pixel, img.row(y) + right * pixel);
            img = std::move(part);
        }
        // PNG, or JPEG for a name ending in ".jpg" (pictures for the documentation).
        const bool jpeg = a[0].size() > 4 && a[0].compare(a[0].size() - 4, 4, ".jpg") == 0;
        Bytes encoded = jpeg ? encodeJPEG(img, 90) : encodePNG(img);
        // The encoders report failure as an empty buffer, which must not be written out as a
        // picture.
        if (encoded.empty() || !writeFileAtomically(a[0], encoded))
            return "cannot write the screenshot to " + a[0];
        return std::string();
    });
    addCommand("dump", [need](auto& a, auto&) {
        if (auto e = need(a, 1, "dump FILE"); !e.empty()) return e;
        std::string json = dumpScene();
        if (!writeFileAtomically(a[0], json))
            return "cannot write the scene dump to " + a[0];
        return std::string();
    });
    addCommand("expect-scene", [need](auto& a, auto&) {
        if (auto e = need(a, 1, "expect-scene NAME"); !e.empty()) return e;
        Scene* s = shownScene();
        std::string name = s ? s->getName() : "";
        std::string type = s ? s->getTypeName() : "";
        // Either the name or the type will do. Without a running scene both are empty and the
        // check fails.
        if (name == a[0] || type == a[0]) return std::string();
        return "the running scene is \"" + (name.empty() ? type : name) + "\"";
    });
    addCommand("expect-visible", [need, nodeAt](auto& a, auto&) {
        if (auto e = need(a, 1, "expect-visible PATH"); !e.empty()) return e;
        Node* n = nullptr;
        if (auto e = nodeAt(a[0], n); !e.empty()) return e;
        return n->isVisibleInTree() ? std::string() : "\"" + a[0] + "\" is hidden";
    });
    addCommand("expect-hidden", [need, nodeAt](auto& a, auto&) {
        if (auto e = need(a, 1, "expect-hidden PATH"); !e.empty()) return e;
        Node* n = nullptr;
        // A missing node is a failure here, not a hidden one; "expect-count PATH 0" is the check
        // that accepts absence.
        if (auto e = nodeAt(a[0], n); !e.empty()) return e;
        return n->isVisibleInTree() ? "\"" + a[0] + "\" is visible" : std::string();
    });
    addCommand("expect-count", [need](auto& a, auto&) {
        if (auto e = need(a, 2, "expect-count PATH N"); !e.empty()) return e;
        // The nodes named as the path's last part below the node the rest of it finds.
        const size_t slash = a[0].rfind('/');
        // "list/row" counts every "row" below the one node that "list" finds; a name without a
        // slash is counted in the whole scene.
        Node* below = slash == std::string::npos ? shownScene() : findNode(a[0].substr(0, slash));
        if (!below) return "no node at \"" + a[0].substr(0, slash) + "\"";
        std::vector<Node*> matches;
        collect(below, slash == std::string::npos ? a[0] : a[0].substr(slash + 1), matches);
        const long shown = std::count_if(matches.begin(), matches.end(), [](Node* n) { return n->isVisibleInTree(); });
        // Compared as text, so the number has to be written plainly: "3" matches, "03" does not.
        if (std::to_string(shown) == a[1]) return std::string();
        return std::to_string(shown) + " visible nodes at \"" + a[0] + "\"";
    });
    addCommand("expect-text", [nodeAt](auto& a, const std::string& rest) {
        // At least one word means that REST is not empty either, which the call to front() below
        // depends on.
        if (a.empty()) return std::string("usage: expect-text PATH TEXT");
        Node* n = nullptr;
        if (auto e = nodeAt(a[0], n); !e.empty()) return e;
        // The text is the rest of the line after the path, optionally in quotes.
        size_t pathEnd = rest.front() == '"' ? rest.find('"', 1) + 1 : rest.find_first_of(" \t");
        // For "my list" Hello the closing quote is at 8 and the path ends at 9. A quote that is
        // never closed makes npos + 1 wrap to 0, hence the test for 0. With nothing after the path
        // the node is expected to show no text.
        std::string want = pathEnd == std::string::npos || pathEnd == 0 ? "" : rest.substr(pathEnd);
        size_t start = want.find_first_not_of(" \t");
        want = start == std::string::npos ? "" : want.substr(start);
        // Only one outer pair of quotes is removed, which lets the expected text begin or end with
        // blanks. Escapes inside stay as written.
        if (want.size() >= 2 && want.front() == '"' && want.back() == '"') want = want.substr(1, want.size() - 2);
        std::string have = n->getDescriptionText();
        return have == want ? std::string() : "\"" + a[0] + "\" shows \"" + have + "\", not \"" + want + "\"";
    });
    addCommand("expect-file", [need](auto& a, auto&) {
        if (auto e = need(a, 1, "expect-file PATH"); !e.empty()) return e;
        std::string error;
        const std::vector<std::string> found = filesMatching(a[0], error);
        if (!error.empty()) return "expect-file takes " + error;
        return found.empty() ? "no file " + FileUtils::getInstance().getWritablePath() + a[0] : std::string();
    });
    addCommand("expect-no-file", [need](auto& a, auto&) {
        if (auto e = need(a, 1, "expect-no-file PATH"); !e.empty()) return e;
        std::string error;
        const std::vector<std::string> found = filesMatching(a[0], error);
        // Must come before the list is looked at: a refused path also gives an empty list, which
        // would pass as "no file".
        if (!error.empty()) return "expect-no-file takes " + error;
        return found.empty() ? std::string() : "there is a file " + found.front();
    });
    addCommand("expect-picture", [need, nodeAt](auto& a, auto&) {
        if (auto e = need(a, 2, "expect-picture PATH FRAME"); !e.empty()) return e;
        Node* n = nullptr;
        if (auto e = nodeAt(a[0], n); !e.empty()) return e;
        const SpriteFrame* want = SpriteFrameCache::getInstance().getSpriteFrame(a[1]);
        if (!want) return "no sprite frame \"" + a[1] + "\" is loaded";
        SpriteFrame have;
        if (!n->getShownFrame(have)) return "\"" + a[0] + "\" shows no picture";
        // Compares the area of the texture, not the frame's name, so two names for the same area
        // count as the same picture.
        if (have.texture == want->texture && have.rect == want->rect) return std::string();
        return "\"" + a[0] + "\" shows another picture than " + a[1];
    });
}

// A second command of the same name replaces the first, so the application can also override a
// built-in one.
void ScriptRunner::addCommand(const std::string& name, Command command) { commands_[name] = std::move(command); }

std::string ScriptRunner::runLine(const std::string& raw) {
    std::string line = raw;
    // Files with CRLF line ends leave a carriage return here, which would otherwise stick to the
    // last argument.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    // Blank lines and comments succeed even after the application has ended. A "#" further along
    // the line is ordinary text.
    if (start == std::string::npos || line[start] == '#') return {};
    line = line.substr(start);
    size_t nameEnd = line.find_first_of(" \t");
    std::string name = line.substr(0, nameEnd);
    std::string rest;
    if (nameEnd != std::string::npos) {
        size_t r = line.find_first_not_of(" \t", nameEnd);
        if (r != std::string::npos) rest = line.substr(r);
    }
    // Looked up before the test for the end, so a misspelt command is always reported as such.
    auto it = commands_.find(name);
    if (it == commands_.end()) return "unknown command \"" + name + "\"";
    // In the window the loop stops here; a script that goes on would drive an application
    // that is no longer there.
    if (Director::getInstance().hasEnded()) return "the application has ended";
    return it->second(splitWords(rest), rest);
}

bool ScriptRunner::runText(const std::string& text, const std::string& sourceName) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number agrees with what an editor shows.
        ++number;
        std::string e = runLine(line);
        if (!e.empty()) {
            // Reads like "script:3: tap menu/ok" with the reason indented on the next line.
            // Success does not clear it, so error() has meaning only after a false result.
            error_ = sourceName + ":" + std::to_string(number) + ": " + line + "\n  " + e;
            return false;
        }
    }
    return true;
}

bool ScriptRunner::runFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error_ = "cannot read the script " + path;
        return false;
    }
    std::stringstream ss;
    // An empty file puts nothing into the stream and runs as an empty script, which succeeds.
    ss << f.rdbuf();
    return runText(ss.str(), path);
}

void sendTouch(InputEvent::Type type, Vec2 design) {
    Director& d = Director::getInstance();
    GLView* v = d.getOpenGLView();
    float scale = v->getScale();
    InputEvent e;
    e.type = type;
    // Flips y, since frame points count from the top: with scale 2 and a frame 1000 high, the
    // design point (100, 150) becomes (200, 700). No frame is run here; callers step the clock
    // themselves.
    e.framePoint = {design.x * scale, v->getFrameSize().height - design.y * scale};
    d.handleInput(e);
}

} // namespace eng
