// Writes the manual page of fernwick-cli to the file named by its argument.

#include <fstream>

#include "command_line.h"
#include "manual_page.h"

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const fernwick::cli::CommandLine command_line;
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << fernwick::cli::manual_page(command_line.program(), FERNWICK_VERSION);
    out.close();
    return out ? 0 : 1;
}
