// SPDX-License-Identifier: GPL-3.0-or-later
#include <fstream>
int main(int argc, char** argv) { return argc > 2 && std::ofstream(argv[2]) ? 0 : 1; }
