#pragma once
// The one way the application parses JSON (configuration, layouts, sprite sheets, particle
// files, texts, a bundle's list files): without recursion, and refusing documents nested
// deeper than any of ours, so that a hostile file is an error and never a stack overflow —
// neither in the parser nor in the readers that walk the tree recursively afterwards.
#include <string>

#include <rapidjson/document.h>

namespace eng {

// Our deepest file (a demo layout) nests 15 levels; every widget level of a layout takes two
// (the node and its "children").
constexpr unsigned kMaxJsonDepth = 128;

enum class JsonSyntax {
    Strict,
    Relaxed, // comments and trailing commas, for files that people edit by hand
};

// Parses `text` into `doc`. False for malformed or too deeply nested text, with `error` saying
// what and at which byte ("malformed JSON at byte 12: Missing a comma ...").
bool parseJson(const std::string& text, rapidjson::Document& doc, std::string* error = nullptr,
               JsonSyntax syntax = JsonSyntax::Strict);

} // namespace eng
