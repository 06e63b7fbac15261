#pragma once
// fxpack: the one writer of effect archives (".zph") and of the zips that are unpacked into
// the effects directory ("fx.zip", store bundles).
//
//   fxpack effect SRC_DIR KEY OUT.zph [--shared DIR]
//       every file of SRC_DIR becomes the entry file name + entrySuffix(KEY); the
//       `#include "name.glsl"` lines of .fs files are replaced by the snippets of DIR
//   fxpack bundle ROOT OUT.zip
//       the tree below ROOT, every directory entry before the entries inside it
//   fxpack fxzip ROOT OUT.zip
//       as bundle, and the directories the application expects are always present
//
// Output is byte-identical for identical input (names in a fixed order, fixed times and
// attributes) and replaces OUT atomically, so a failed run leaves the previous file.
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/base/Bytes.h"

namespace fxpack {

struct Entry {
    std::string name;  // directories end in "/"
    eng::Bytes data;   // empty for directories
};

// The directories "fx.zip" always holds: the unpacker of the application creates only the
// directories that have their own entry.
extern const std::vector<std::string> kFxZipDirectories;

// The entries of an effect archive, ordered by name. sharedDir may be empty when the shaders
// include nothing. False with a message when the folder cannot be read, holds a subfolder,
// or a shader include cannot be resolved.
bool effectEntries(const std::string& sourceDir, const std::string& key, const std::string& sharedDir,
                   std::vector<Entry>& entries, std::string& error);

// The files and directories below root (which itself is not an entry), each directory before
// its contents, names sorted bytewise; plus the directories of `required` (and their
// parents) when the tree lacks them.
bool treeEntries(const std::string& root, const std::vector<std::string>& required, std::vector<Entry>& entries,
                 std::string& error);

// The zip of the entries in the given order; deterministic.
bool zipEntries(const std::vector<Entry>& entries, eng::Bytes& zip, std::string& error);

// The command line without the program name; messages go to err. 0 on success.
int run(const std::vector<std::string>& args, std::ostream& err);

} // namespace fxpack
