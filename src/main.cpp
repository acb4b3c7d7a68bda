// Process entry: everything happens in `run`, which ends the process itself.
#include "lib/run.hpp"

int main(int argc, char** argv) { tovren::lib::run(argc, argv); }
