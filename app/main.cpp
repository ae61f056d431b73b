/*
 * Hands the arguments after argv[0] to RunCommand and exits with its result.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/Commands.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return dt::RunCommand(args, std::cout, std::cerr);
}
