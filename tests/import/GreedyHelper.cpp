// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for the metafile helper: reserves the address space that GREEDY_BYTES names, then
// becomes the real helper. Shows whether the limits set for the helper hold.
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const char* bytes = std::getenv("GREEDY_BYTES");
    void* reserved = std::malloc(bytes ? std::stoull(bytes) : 0);
    if (!reserved)
        return 1;
    char helper[] = ORMASTO_METAFILE_HELPER;
    char* arguments[] = {helper, argv[1], nullptr};
    execv(helper, arguments);
    return 1;
}
