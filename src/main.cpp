/*
 * Hands the arguments after the program name to runApplication and returns its result.
 */
#include <string>
#include <vector>

#include "app/shell/App.h"

int main(int argc, char** argv) { return runApplication(std::vector<std::string>(argv + 1, argv + argc)); }
