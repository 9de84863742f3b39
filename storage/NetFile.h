// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Rule.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ormasto {

class Net;

/* Thrown by every function of the storage layer for a file that cannot be read or written, and
   for a network that cannot be written as a file. what() is the German message for the user
   (UTF-8), naming the file and, where there is one, the line. */
class StorageError : public std::runtime_error {
public:
    explicit StorageError(const std::string& message, int line = 0)
        : std::runtime_error(message), Where(line) {}
    /* The line of the file that the message names; 0 when it names none. */
    int Line() const { return Where; }

private:
    int Where;
};

/* A grid of neurons by neuron index i = x + y * X, each +1 or -1. */
using Grid = std::vector<std::int8_t>;

/* Everything a network file holds. The shape is consistent when State, every pattern and
   Thresholds hold N = X * Y entries, and Weights holds N * (N - 1) / 2 while !WeightsLearned. */
struct NetFile {
    int X = 1;
    int Y = 1;
    int FieldSize = 50;
    int StepFactor = 10;
    Grid State = Grid(1, -1);
    std::vector<Grid> Patterns;
    std::vector<double> Thresholds = std::vector<double>(1, 0.0);
    /* Learned weights are learned by Rule from LearnedPatterns, which need not be the current
       Patterns: Hebb, the pseudo-inverse or a dense memory, never Storkey, whose weights are
       explicit. Explicit ones are Weights, w(j, i) for j < i at i * (i - 1) / 2 + j. */
    bool WeightsLearned = true;
    LearningRule Rule;
    std::vector<Grid> LearnedPatterns;
    std::vector<double> Weights;

    int NeuronCount() const { return X * Y; }
    /* Throws std::invalid_argument where the shape is not consistent, and for a rule of learned
       weights that a file cannot hold (Storkey, or one that CheckRule refuses). */
    void CheckShape() const;
    /* The format version the file is written in: 2 where the learned weights' rule is one that
       version 1 cannot hold (any but Hebb), else 1, so that older versions read it. */
    int Version() const;
    /* The threshold of every neuron where all of them are the same double, bit for bit. */
    std::optional<double> CommonThreshold() const;

    bool operator==(const NetFile&) const = default;
};

/* What the window can show. A grid of X columns and Y rows at field size fs is X * max(fs, 0)
   by Y * max(fs, 0) pixels; a side beyond LargestSide, and a field size below
   SmallestFieldSize, are refused when a file is read. The window refuses a side beyond 32767
   pixels; its MakeNet takes every field size and shows no cells below 1, so that
   SmallestFieldSize INT_MIN opens every file it saved and 1 only files with cells. */
struct GridLimits {
    std::int64_t LargestSide;
    int SmallestFieldSize;
};

/* The file of `net` shown at `fieldSize`. Throws StorageError when a state or pattern holds a
   value other than +1 and -1, which a file cannot hold. */
NetFile NetFileOf(const Net& net, int fieldSize);

/* A new network built completely from `file`: states, patterns, thresholds, step factor and
   weights as they were saved, learned weights learned again by their rule. Throws
   std::invalid_argument for an inconsistent shape, StorageError where the rule refuses the
   patterns learned from, and std::bad_alloc where the memory cannot be had; nothing is shared
   with the caller's network. */
std::unique_ptr<Net> MakeNetOf(const NetFile& file);

/* The file's text: plain UTF-8, lines ended by "\n", laid out as docs/file-format.md says.
   Throws std::invalid_argument for an inconsistent shape. */
std::string NetFileText(const NetFile& file);

/* Reads the whole text and checks all of it before it returns the value. Throws StorageError
   whose message names `fileName` (UTF-8) and the line for every text that is not a network
   file of version 1 or 2, for a network whose memory the system cannot give, and for a grid
   beyond `limits`. */
NetFile ReadNetFileText(std::string_view text, const std::string& fileName,
                        const GridLimits& limits);

} // namespace ormasto
