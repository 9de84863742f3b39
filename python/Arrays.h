// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// numpy arrays at the boundary: shapes, spins, states and columns.

#include "model/Netz.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace ormasto::binding {

namespace py = pybind11;
using namespace py::literals;

// The shape written as Python writes a tuple: {3, 4} gives "(3, 4)", {5} gives "(5,)" with the
// comma that marks a one-element tuple, and no dimensions give "()".
inline std::string Shape(const std::vector<py::ssize_t>& shape) {
    std::string text = "(";
    for (std::size_t d = 0; d < shape.size(); ++d)
        text += (d ? ", " : "") + std::to_string(shape[d]);
    return text + (shape.size() == 1 ? ",)" : ")");
}

inline std::string Shape(const py::array& array) {
    return Shape(std::vector<py::ssize_t>(array.shape(), array.shape() + array.ndim()));
}

/* The values of an array of exactly `shape`, in C order; any real dtype, each value +1 or -1,
   else ValueError. */
inline std::vector<int>
Spins(const py::array_t<double, py::array::c_style | py::array::forcecast>& array,
      const std::vector<py::ssize_t>& shape, const char* what) {
    // The number of dimensions is compared first, because std::equal reads shape.size() entries
    // from array.shape() and would run past its end for an array of fewer dimensions.
    if (array.ndim() != static_cast<py::ssize_t>(shape.size()) ||
        !std::equal(shape.begin(), shape.end(), array.shape()))
        throw std::invalid_argument(std::string(what) + ": an array of shape " + Shape(shape) +
                                    " was expected, not " + Shape(array));
    std::vector<int> values(static_cast<std::size_t>(array.size()));
    // The c_style flag in the parameter's type makes the elements contiguous in C order, so one
    // flat index reaches them all.
    const double* data = array.data();
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Tested as a double, before the cast: 1.5 is refused instead of being cut to 1, and NaN,
        // unequal to both, is refused too.
        if (data[i] != 1 && data[i] != -1)
            throw std::invalid_argument(std::string(what) + ": a neuron is +1 or -1, not " +
                                        py::repr(py::float_(data[i])).cast<std::string>());
        values[i] = static_cast<int>(data[i]);
    }
    return values;
}

// HighX and HighY are the highest indices, hence the + 1. The row comes first in the result:
// element [y, x] is GetNeuron(x, y).
inline py::array_t<std::int8_t> StateArray(const Net& net) {
    const int columns = net.HighX() + 1, rows = net.HighY() + 1;
    py::array_t<std::int8_t> array({rows, columns});
    auto out = array.mutable_unchecked<2>();
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            out(y, x) = static_cast<std::int8_t>(net.GetNeuron(x, y));
    return array;
}

// Shape (patterns, rows, columns), filled through one running pointer without a check, so every
// pattern must hold exactly rows * columns values. With 3 columns and 2 rows, value 4 of pattern k
// lands at [k, 1, 1].
inline py::array_t<std::int8_t> PatternArray(const std::vector<std::vector<int>>& patterns,
                                             int columns, int rows) {
    py::array_t<std::int8_t> array({static_cast<py::ssize_t>(patterns.size()),
                                    static_cast<py::ssize_t>(rows),
                                    static_cast<py::ssize_t>(columns)});
    std::int8_t* out = array.mutable_data();
    for (const std::vector<int>& pattern : patterns)
        for (const int v : pattern)
            *out++ = static_cast<std::int8_t>(v);
    return array;
}

// The array owns a copy, so the vector may be changed or destroyed afterwards.
template <class T> py::array_t<T> Column(const std::vector<T>& values) {
    py::array_t<T> array(static_cast<py::ssize_t>(values.size()));
    std::copy(values.begin(), values.end(), array.mutable_data());
    return array;
}

// numpy itself sizes the fixed-width text type to the longest string; naming the dtype keeps an
// empty list an array of text rather than of floats.
inline py::array Strings(const std::vector<std::string>& values) {
    py::list list;
    for (const std::string& value : values)
        list.append(value);
    return py::module_::import("numpy").attr("array")(list, "dtype"_a = "str");
}

} // namespace ormasto::binding
