// SPDX-License-Identifier: GPL-3.0-or-later
// The module `ormasto`: the network, the experiments and the files for Python, with numpy arrays
// at the boundary. Its parts live in a file each (python/Bindings.h); this one joins them and
// turns the layers' exceptions into Python's.
#include "import/Letters.h"
#include "python/Bindings.h"
#include "storage/NetFile.h"

#include <pybind11/pybind11.h>

#include <exception>
#include <new>
#include <stdexcept>

namespace py = pybind11;

PYBIND11_MODULE(ormasto, m) {
    m.doc() = "Discrete Hopfield networks: Ormasto's engine with numpy arrays.\n\n"
              "A network of columns x rows neurons, each +1 or -1; neuron i = x + y * columns "
              "is element [y, x] of every array of shape (rows, columns). Runs given a seed are "
              "reproducible; seed=None takes one from the clock and reports it as "
              "Net.last_seed. Long work releases the GIL and stops on Ctrl+C.";

    py::register_exception_translator([](std::exception_ptr failure) {
        try {
            if (failure)
                std::rethrow_exception(failure);
        } catch (const ormasto::StorageError& error) {
            PyErr_SetString(PyExc_OSError, error.what());
        } catch (const std::bad_alloc&) {
            PyErr_SetString(PyExc_MemoryError,
                            "ormasto: not enough memory for the network or its work");
        } catch (const ormasto::LetterError& error) {
            PyErr_SetString(PyExc_ValueError, error.what());
        } catch (const std::out_of_range& error) {
            PyErr_SetString(PyExc_IndexError, error.what());
        } catch (const std::logic_error& error) {
            PyErr_SetString(PyExc_ValueError, error.what());
        }
    });

    py::class_<ormasto::binding::PyNet> net = ormasto::binding::InitNetwork(m);
    ormasto::binding::InitFiles(m, net);
    ormasto::binding::InitLetters(m);
    ormasto::binding::InitExperiments(m);
}
