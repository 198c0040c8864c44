/*
 * Runs the command line without the program's name and returns its status.
 */
#include "CommandLine.h"

#include <iostream>

int main(int argc, char** argv) {
    return amorelle::gameserver::runCommandLine(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                                std::cerr);
}
