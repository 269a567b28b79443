// The program: its whole block is RunProgram (Program.h).

#include "Program.h"

int main(int argc, char** argv)
{
    return RunProgram(argc, argv);
}
