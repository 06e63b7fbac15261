/*
 * Parses JSON text into a document through a filter that sits between the parser and the document.
 * The filter forwards each event and counts open objects and arrays; when the limit is passed it
 * returns false, which makes the parser stop. The outcome and the too-deep flag travel back by
 * reference, and parseJson turns them into an error text, leaving the document null on failure.
 */
#include "engine/files/Json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

namespace eng {

namespace {

// Passes the parser's events on to the document, counting how deep they nest.
class DepthLimit {
public:
    explicit DepthLimit(rapidjson::Document& doc) : doc_(doc) {}
    bool tooDeep() const { return tooDeep_; }

    bool Null() { return doc_.Null(); }
    bool Bool(bool b) { return doc_.Bool(b); }
    bool Int(int i) { return doc_.Int(i); }
    bool Uint(unsigned u) { return doc_.Uint(u); }
    bool Int64(int64_t i) { return doc_.Int64(i); }
    bool Uint64(uint64_t u) { return doc_.Uint64(u); }
    bool Double(double d) { return doc_.Double(d); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return doc_.RawNumber(s, n, copy); }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return doc_.String(s, n, copy); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return doc_.Key(s, n, copy); }
    bool StartObject() { return enter() && doc_.StartObject(); }
    bool EndObject(rapidjson::SizeType members) { return leave() && doc_.EndObject(members); }
    bool StartArray() { return enter() && doc_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) { return leave() && doc_.EndArray(elements); }

private:
    // Counts before comparing: the 128th open level passes and the 129th is refused. Plain values
    // add no depth, so [[1]] reaches 2. On refusal the document does not see the event.
    bool enter() {
        tooDeep_ = ++depth_ > kMaxJsonDepth;
        return !tooDeep_;
    }
    bool leave() {
        --depth_;
        return true;
    }

    rapidjson::Document& doc_;
    unsigned depth_ = 0;
    bool tooDeep_ = false;
};

// The flags are a template parameter because the reader takes them at compile time, hence one
// instantiation for each syntax.
template <unsigned Flags>
rapidjson::ParseResult parseInto(const std::string& text, rapidjson::Document& doc, bool& tooDeep) {
    rapidjson::ParseResult result;
    auto generate = [&](rapidjson::Document& target) {
        DepthLimit limit(target);
        rapidjson::MemoryStream bytes(text.data(), text.size());
        rapidjson::Reader reader;
        // The iterative parser keeps its state on the heap instead of the call stack.
        result = reader.Parse<Flags | rapidjson::kParseIterativeFlag>(bytes, limit);
        tooDeep = limit.tooDeep();
        return !result.IsError();
    };
    // Populate hands the document to the generator as an event handler and adopts the built tree
    // only if the generator returns true.
    doc.Populate(generate);
    return result;
}

} // namespace

bool parseJson(const std::string& text, rapidjson::Document& doc, std::string* error, JsonSyntax syntax) {
    doc.SetNull();
    bool tooDeep = false;
    const rapidjson::ParseResult result =
        syntax == JsonSyntax::Relaxed
            ? parseInto<rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag>(text, doc, tooDeep)
            : parseInto<rapidjson::kParseDefaultFlags>(text, doc, tooDeep);
    if (!result.IsError()) return true;
    doc.SetNull();
    // The depth case needs its own text, because the parser knows only that a handler stopped it.
    if (error)
        *error = "malformed JSON at byte " + std::to_string(result.Offset()) + ": " +
                 (tooDeep ? "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"
                          : std::string(rapidjson::GetParseError_En(result.Code())));
    return false;
}

} // namespace eng
