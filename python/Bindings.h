// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The module's parts, one per file, each adding its members to the module.

#include "lab/Capacity.h"
#include "python/PyNet.h"

#include <pybind11/pybind11.h>

#include <string>

namespace ormasto::binding {

namespace py = pybind11;

/* The class Net with its runs and figures. */
py::class_<PyNet> InitNetwork(py::module_& m);
/* Net.save and load. */
void InitFiles(py::module_& m, py::class_<PyNet>& net);
void InitLetters(py::module_& m);
/* capacity, phase, basin and csv. */
void InitExperiments(py::module_& m);

/* "async" or "sync"; ValueError for anything else. */
ormasto::UpdateMode UpdateOf(const std::string& update);

} // namespace ormasto::binding
