// SPDX-License-Identifier: GPL-3.0-or-later
// The network-file reader on arbitrary bytes, of both versions: a text is a file or a
// StorageError that names the file and a line, never anything else. A file that reads is written
// back to a text that reads to the same file, and a small network built from it, its weights
// learned again by whatever rule the file names, gives that file again.
#include "model/Netz.h"
#include "storage/NetFile.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace ormasto;

void Require(bool condition) {
    if (!condition)
        std::abort();
}

constexpr GridLimits Limits{512, INT_MIN};
const std::string Name = "fuzz.ormasto";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    NetFile file;
    try {
        file = ReadNetFileText(text, Name, Limits);
    } catch (const StorageError& error) {
        Require(std::string_view(error.what()).starts_with("Die Datei „" + Name + "“ "));
        Require(error.Line() >= 1);
        return 0;
    }
    // Texts compare the reals bit for bit, NaNs included.
    const std::string written = NetFileText(file);
    Require(NetFileText(ReadNetFileText(written, Name, Limits)) == written);
    if (file.NeuronCount() <= 256) {
        const auto net = MakeNetOf(file);
        // One neuron has no weight to set, so its weights always count as learned.
        if (file.NeuronCount() > 1 || file.WeightsLearned)
            Require(NetFileText(NetFileOf(*net, file.FieldSize)) == written);
    }
    return 0;
}
