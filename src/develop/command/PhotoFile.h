#pragma once
// Opening the photos named on the command line. Anything may be named there: opening a FIFO or
// a terminal to read waits for a writer, perhaps for ever, so a photo is opened without waiting
// and refused unless it is a regular file.
#include <cstdint>
#include <string>

// A descriptor open for reading on the regular file at `path`, with its size; -1 with `error`
// set ("cannot read it: ...", "it is a directory, not a photo", "it is not a regular file").
int openPhotoFile(const std::string& path, uint64_t& size, std::string& error);

// The system's text for an errno value; unlike strerror, safe on the decoder threads.
std::string errnoText(int code);
