// fernwick-cli: the command-line companion of Fernwick.

#include "command_line.h"

int main(int argc, char** argv)
{
    fernwick::cli::CommandLine command_line;
    return command_line.run(argc, argv);
}
