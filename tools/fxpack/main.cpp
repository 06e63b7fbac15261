// fxpack: packs effect folders into effect archives and staged trees into "fx.zip" or a
// store bundle (see Packer.h).
#include <iostream>

#include "fxpack/Packer.h"

int main(int argc, char** argv) {
    return fxpack::run(std::vector<std::string>(argv + 1, argv + argc), std::cerr);
}
