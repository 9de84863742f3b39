// SPDX-License-Identifier: GPL-3.0-or-later
// The network files, as the window writes and opens them.
#include "python/Bindings.h"
#include "python/PyNet.h"
#include "storage/NetFile.h"
#include "storage/NetFileIO.h"

#include <QString>

#include <pybind11/pybind11.h>
#include <pybind11/stl/filesystem.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <utility>

namespace py = pybind11;
using namespace py::literals;

namespace ormasto::binding {

namespace {

// pybind11 turns a str or os.PathLike into a std::filesystem::path, while the storage functions
// take a QString.
QString PathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

} // namespace

void InitFiles(py::module_& m, py::class_<PyNet>& net) {
    net.def(
        "save",
        [](const PyNet& self, const std::filesystem::path& path) {
            const QString name = PathText(path);
            const Net& net = self.Get();
            // Declared before the GIL's release, so destroyed after it: the GIL is held again when
            // this object goes, also when SaveNet throws.
            const Working working(self);
            py::gil_scoped_release release;
            ormasto::SaveNet(name, net, self.FieldSize);
        },
        "path"_a,
        "Saves the network as an .ormasto file, atomically; OSError with the window's "
        "message where it cannot.");

    m.def(
        "load",
        [](const std::filesystem::path& path) {
            const QString name = PathText(path);
            // Lives outside the block below, so that the result outlasts it and the PyNet is built
            // with the GIL held again. An exception from OpenNet takes the GIL back on its way
            // out, before it is translated for Python.
            ormasto::OpenedNet opened;
            {
                py::gil_scoped_release release;
                opened = ormasto::OpenNet(name, {std::numeric_limits<std::int64_t>::max(),
                                                 std::numeric_limits<int>::min()});
            }
            PyNet net;
            // The network is moved, not copied; from here the PyNet owns it.
            net.Network = std::move(opened.Network);
            net.FieldSize = opened.FieldSize;
            return net;
        },
        "path"_a,
        "The network of an .ormasto file, as the window opens it; OSError with the window's "
        "message for a file that cannot be read.");
}

} // namespace ormasto::binding
