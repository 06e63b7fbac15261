// atlas: packs pictures into a sprite sheet and its JSON index (see Atlas.h).
#include <iostream>

#include "atlas/Atlas.h"

int main(int argc, char** argv) {
    return atlas::run(std::vector<std::string>(argv + 1, argv + argc), std::cerr);
}
