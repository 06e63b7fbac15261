#pragma once
// Which file each photo is developed into: the file -o names for one photo, or the photo's
// base name with the format's extension in the directory -o names.
#include <string>
#include <vector>

#include "develop/command/DevelopOptions.h"

struct PhotoTask {
    std::string input;
    std::string output;
    PictureFormat format = PictureFormat::JPEG;
    // Set when the photo must not be developed (its output would replace another photo's, or
    // the photo itself); it is then reported as failed.
    std::string refusal;
};

struct OutputPlan {
    std::vector<PhotoTask> tasks;
    std::string directory; // the directory the pictures go into; empty for one named file
};

// False with `error` set when -o cannot serve the photos (a file for several photos, a name
// without a picture extension for one).
bool planOutputs(const DevelopOptions& options, OutputPlan& plan, std::string& error);
