/*
 * Decides where each photo's picture is written, before any is developed. One photo with a plain
 * file name takes its format from that name; otherwise each output is built from the directory,
 * the photo's stem and the batch format. An output that cannot serve the run fails the whole plan,
 * while a clash of a single photo is noted in its task's refusal and the others go on.
 */
#include "develop/command/OutputPlan.h"

#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

// Compares the files themselves, so "a.jpg" and "./a.jpg" match, as does a link to the photo. An
// output that does not exist yet sets ec and counts as different.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

const char* extension(PictureFormat f) { return f == PictureFormat::PNG ? ".png" : ".jpg"; }

} // namespace

bool planOutputs(const DevelopOptions& o, OutputPlan& plan, std::string& error) {
    plan = {};
    std::error_code ec;
    const bool isDirectory = fs::is_directory(o.output, ec);
    const bool exists = fs::exists(o.output, ec);
    // back() needs a non-empty output, which parseDevelopOptions ensures. A trailing slash asks
    // for a directory even if none exists yet.
    const bool batch = o.inputs.size() > 1 || isDirectory || o.output.back() == '/';

    if (!batch) {
        PhotoTask task{o.inputs.front(), o.output, PictureFormat::JPEG, {}};
        if (!formatFromExtension(o.output, task.format)) {
            error = "-o " + o.output + ": name a .jpg, .jpeg or .png file, or a directory";
            return false;
        }
        if (o.formatGiven && task.format != o.batchFormat) {
            error = "--format does not match the extension of " + o.output;
            return false;
        }
        if (sameFile(task.input, task.output)) task.refusal = "the output is the photo itself; it is left as it is";
        plan.tasks.push_back(std::move(task));
        return true;
    }

    PictureFormat named;
    if (exists && !isDirectory) {
        error = "-o " + o.output + ": several photos go into a directory, and this is a file";
        return false;
    }
    // Only a name that does not exist is judged by its extension; an existing directory called
    // "trip.jpg" is accepted.
    if (!exists && formatFromExtension(o.output, named)) {
        error = "-o " + o.output + ": several photos go into a directory, not into one picture";
        return false;
    }
    plan.directory = o.output;
    std::map<std::string, std::string> claimed; // output -> the input it is written from
    for (const std::string& input : o.inputs) {
        PhotoTask task{input, {}, o.batchFormat, {}};
        const std::string name = fs::path(input).stem().string();
        task.output = (fs::path(o.output) / (name + extension(task.format))).string();
        // emplace keeps the first entry: with a/x.jpg and b/x.png going to out as JPEG, both want
        // out/x.jpg, so the second is refused and it->second names a/x.jpg.
        auto [it, fresh] = claimed.emplace(task.output, input);
        if (!fresh)
            task.refusal = "its output " + task.output + " is already the output of " + it->second;
        else if (sameFile(task.input, task.output))
            task.refusal = "the output is the photo itself; it is left as it is";
        plan.tasks.push_back(std::move(task));
    }
    return true;
}
