// SPDX-License-Identifier: GPL-3.0-or-later
// Opens a network file whose threshold line is `megabytes` long and prints the reader's peak
// resident memory above what the process held before: "ormasto-open-probe [megabytes]
// [expected|surplus]". "expected" gives the line the neurons' count of numbers, "surplus" a
// 3 x 2 network, so the line holds far more numbers than the file expects.
#include "storage/NetFileIO.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

} // namespace

int main(int argc, char** argv) {
    const long megabytes = argc > 1 ? std::atol(argv[1]) : 100;
    const bool expected = argc > 2 && std::string(argv[2]) == "expected";
    const long numbers = megabytes * (1 << 20) / 2;
    const long columns = expected ? numbers : 3;
    const long rows = expected ? 1 : 2;

    QTemporaryDir folder;
    const QString path = folder.filePath("probe.ormasto");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    const std::string head = "Ormasto-Netz 1\nspalten " + std::to_string(columns) + "\nzeilen " +
                             std::to_string(rows) + "\nfeldgroesse 0\nschrittfaktor 1\nzustand\n";
    file.write(head.data(), static_cast<qint64>(head.size()));
    // Written in pieces, so that the file's text is never held beside the reader's memory.
    const std::string piece(1 << 20, '#');
    if (expected) {
        for (long left = columns; left > 0; left -= static_cast<long>(piece.size()))
            file.write(piece.data(), std::min<long>(left, static_cast<long>(piece.size())));
        file.write("\n");
    } else {
        file.write("#..\n..#\n");
    }
    file.write("fundamentalmuster 0\nschwellwerte\n");
    std::string zeros;
    for (int i = 0; i < (1 << 19); ++i)
        zeros += "0 ";
    for (long left = numbers; left > 0; left -= 1 << 19)
        file.write(zeros.data(), 2 * std::min<long>(left, 1 << 19));
    file.write(expected ? "\ngewichte gelernt 0\nende\n" : "\n0 0 0\ngewichte gelernt 0\nende\n");
    file.close();

    const double fileMegabytes = static_cast<double>(QFile(path).size()) / (1 << 20);
    const double before = PeakMegabytes();
    std::string outcome = "read";
    try {
        ormasto::OpenNetFile(path, {32767, INT_MIN}, std::uint64_t{1} << 40);
    } catch (const ormasto::StorageError& error) {
        outcome = std::string(error.what()).substr(0, 120);
    } catch (const std::bad_alloc&) {
        outcome = "std::bad_alloc";
    }
    const double above = PeakMegabytes() - before;
    std::printf("%s line, file %.0f MB: baseline %.0f MB, peak %.0f MB above it (%.1f x the "
                "file); %s\n",
                expected ? "expected" : "surplus", fileMegabytes, before, above,
                above / fileMegabytes, outcome.c_str());
    return 0;
}
