// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/Dynamics.h"
#include "model/Rule.h"
#include "platform/Random.h"

#include <QString>

#include <string>

namespace ormasto {

class BackgroundWork;
class Session;

/* The commands that learn and run the session's network in the background. Each
   throws std::logic_error while the session has no network, before anything runs. */

/* Learns the weights by `rule` ("Lerne Gewichte aus Fundamentalmustern": Hebb), all or nothing:
   in a copy, which replaces the network only when it was not cancelled; where the copy's weights
   do not fit, in place, and then it cannot be cancelled (WhereToLearn). What the rule throws,
   std::bad_alloc for a coupling beyond the memory among it, leaves the network as it was. */
void LearnInBackground(BackgroundWork& work, Session& session, const LearningRule& rule = {});

/* The traced run of the session's network, drawing from draw, kept as the session's last run.
   Cancelled, the run has stopped after an update and is kept as far as it went. */
void RunInBackground(BackgroundWork& work, Session& session, const QString& label, RunLength length,
                     NeuronDraw draw);

/* StepFactor * N updates at temperature t, neurons and coins drawn from `random`, traced and kept
   as the session's last run as RunInBackground keeps it. Throws std::invalid_argument, before
   anything runs, for t < 0, infinite or NaN. */
void RunAtTemperatureInBackground(BackgroundWork& work, Session& session, double t,
                                  SeededRandom& random);

/* Synchronous sweeps of the session's network (Net::RunSynchronous, at most MostSweeps), traced
   and kept as the session's last run. Cancelled, it has stopped after a sweep, kept so far. */
void SweepInBackground(BackgroundWork& work, Session& session);

/* Sets the state to the mixture of the patterns numbered in `numbers`, blanks between them
   (Net::SetMixture). A text that is no such list throws (ConvertError, std::invalid_argument,
   std::out_of_range), nothing changed. */
void SetMixture(Session& session, const std::string& numbers);

} // namespace ormasto
