// kavel: the NetWare utilities an administrator knows, over the Kavel service units.
#include "common.h"

int main(int argc, char** argv) { return cli::run(argc, argv); }
