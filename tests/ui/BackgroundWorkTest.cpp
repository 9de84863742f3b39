// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/CommandFixture.h"

#include "import/ImageGUI.h"
#include "model/Rule.h"
#include "ui/widgets/BackgroundWork.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPointer>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include <signal.h>

namespace ormasto {
namespace {

/* Counts the progress dialogs that are shown while it lives. */
class ProgressWatch : public QObject {
public:
    // Installed on the application object, the filter sees the events of every object in the GUI
    // thread, so it finds a dialog without knowing which window makes it.
    ProgressWatch() { qApp->installEventFilter(this); }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }
    int Shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A dialog that is shown twice counts twice. For any other widget the cast gives null and
        // the event is passed over.
        if (event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(watched))
            ++Shown;
        // False lets the event go on to its receiver; true would swallow it and change what is
        // being tested.
        return false;
    }
};

/* Presses "Abbrechen" as soon as the window's background work has begun, long before its
   dialog shows: the press is queued when the dialog is made, so it comes before the work's
   end whenever that is. */
class CancelAtStart : public QObject {
public:
    // Qt tells a parent of a new child with a ChildAdded event, so the filter sits on the window
    // and not on the dialog, which does not exist yet.
    explicit CancelAtStart(TZOLTEGUI& window) : Window(window) { Window.installEventFilter(this); }
    ~CancelAtStart() override { Window.removeEventFilter(this); }
    int Pressed = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // ChildAdded comes while the child is still being constructed, so the press cannot be made
        // here and is queued. Any new child queues a call, and one that finds no work dialog does
        // nothing.
        if (event->type() == QEvent::ChildAdded)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (QProgressDialog* dialog = Window.Work().Dialog()) {
                        // click() acts on the button directly and so does not depend on the dialog
                        // being on screen.
                        dialog->findChild<QPushButton*>()->click();
                        ++Pressed;
                    }
                },
                Qt::QueuedConnection);
        return false;
    }

private:
    TZOLTEGUI& Window;
};

/* Runs a step on the window's progress dialog once it shows. */
class ProgressDriver : public QObject {
public:
    // Both the window and whatever the step refers to must outlive the driver, since the timer
    // holds the window by reference and calls the step later.
    ProgressDriver(TZOLTEGUI& window, std::function<void(QProgressDialog*)> step) {
        Poll.setInterval(10);
        connect(&Poll, &QTimer::timeout, this, [this, &window, step] {
            QProgressDialog* dialog = window.Work().Dialog();
            // Only the first visible dialog is answered. A dialog that exists but has not yet been
            // shown is left for a later tick.
            if (Answered || !dialog || !dialog->isVisible())
                return;
            // Set before the step is queued, so that ticks that come while the step waits or runs
            // do not queue it again.
            Answered = true;
            QMetaObject::invokeMethod(
                this,
                [step, target = QPointer<QProgressDialog>(dialog)] {
                    // The dialog may be deleted between the tick and this call. The QPointer is
                    // then null and the step is left out, though Answered stays true.
                    if (target)
                        step(target);
                },
                Qt::QueuedConnection);
        });
        Poll.start();
    }
    bool Answered = false;

private:
    QTimer Poll;
};

/* The progress dialog as a user meets it: over the window, its caption, its text and its one
   button. */
void ExpectProgress(QProgressDialog* dialog, const QString& work) {
    EXPECT_NE(qobject_cast<TZOLTEGUI*>(dialog->parentWidget()), nullptr);
    EXPECT_TRUE(dialog->isWindow());
    EXPECT_EQ(dialog->windowTitle(), "Ormasto");
    // Only the beginning is compared, because the work's progress may follow it, as in "Propagiere
    // ... von 900000000000".
    EXPECT_TRUE(dialog->labelText().startsWith(work)) << dialog->labelText().toStdString();
    const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    // ASSERT leaves this helper only, not the calling test; it keeps front() below from reading an
    // empty list.
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons.front()->text(), "Abbrechen");
}

/* Presses the dialog's "Abbrechen" as a user would. */
void PressAbbrechen(QProgressDialog* dialog) {
    QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
}

// Gives each test a learned network whose runs can be repeated draw by draw, so that a run stopped
// at an unforeseeable point can still be checked exactly.
class Background : public CommandTest {
protected:
    /* A network of x by y with two random patterns learned and a random state, and a run of
       factor * N updates whose draws are kept. */
    void Learned(int x, int y, int factor) {
        Make(x, y, 10);
        // The standard fixes the numbers of mt19937 for a given seed, and the lowest bit is taken
        // without a library distribution, so the patterns are the same on every platform.
        std::mt19937 random(7);
        net()->InitPatterns(2);
        for (int k = 0; k < 2; ++k) {
            // The network's own state serves as the drawing board: it is filled at random and then
            // stored as pattern k.
            for (int i = 0; i < x; ++i)
                for (int j = 0; j < y; ++j)
                    net()->SetNeuron(i, j, random() % 2 ? 1 : -1);
            net()->StorePattern(k);
        }
        net()->LearnWeights();
        // A fresh random state replaces the last pattern drawn, so that a run does not start on a
        // learned pattern.
        for (int i = 0; i < x; ++i)
            for (int j = 0; j < y; ++j)
                net()->SetNeuron(i, j, random() % 2 ? 1 : -1);
        net()->SetStepFactor(factor);
        window->AktMuster();
        // The window gets its own generator, starting at draw 0. StateAfter makes another one, and
        // both give the same sequence.
        WindowAccess::SetRunDraw(*window, Drawing());
    }

    /* The draws of a run, the same for every one made here: the t-th draw depends on t alone. */
    static NeuronDraw Drawing() {
        // The counter lives in the returned closure, so every call of Drawing() starts a new
        // sequence at 0.
        return [t = std::uint64_t{0}](int n) mutable {
            // Adding 1 keeps the first value from being 0, which the shifts and products below
            // would leave at 0. Unsigned overflow wraps by definition and is part of the mixing.
            std::uint64_t z = (t++ + 1) * 0x9E3779B97F4A7C15ULL;
            z = (z ^ (z >> 31)) * 0xBF58476D1CE4E5B9ULL;
            // The remainder lies in 0 to n - 1 and so fits an int; n must be above 0.
            return static_cast<int>((z ^ (z >> 29)) % static_cast<std::uint64_t>(n));
        };
    }

    /* The state after the first `updates` of a run's draws, made on a copy of the network as
       it was before the run. */
    static std::string StateAfter(const Net& before, std::int64_t updates) {
        Net replay = before;
        RunControl control;
        control.Draw = Drawing();
        // The replay itself must not stop early, or its state would belong to another number of
        // updates.
        EXPECT_EQ(replay.Run(updates, control).Updates, updates);
        return replay.StateText();
    }
};

// One menu action with the answers to the dialogs it opens. Name becomes part of the test's name
// and Action is what Run() triggers.
struct ShortCase {
    const char* Name;
    const char* Action;
    // The steps are built inside the test, because the list they write to exists only there. That
    // list must outlive Run().
    std::function<std::vector<ModalDriver::Step>(QStringList& shown)> Steps;
    friend void PrintTo(const ShortCase& c, std::ostream* out) { *out << c.Name; }
};

class ShortWork : public Background, public testing::WithParamInterface<ShortCase> {};

// For the two actions without a text `shown` stays empty and the last loop checks nothing.
TEST_P(ShortWork, ShowsNoProgressDialog) {
    Learned(10, 10, 10);
    ProgressWatch watch;
    QStringList shown;
    Run(GetParam().Action, GetParam().Steps(shown));
    EXPECT_EQ(watch.Shown, 0);
    for (const QString& text : shown)
        EXPECT_FALSE(text.isEmpty());
}

/* The three texts, each built in the background and shown in a box. */
const std::vector<ShortCase> TextCases{
    ShortCase{"ZeigeMatrix", "ZeigeMatrix1",
              [](QStringList& shown) { return std::vector<ModalDriver::Step>{Note(shown)}; }},
    ShortCase{"ZeigeMatrixVonFundamentalmuster", "ZeigeMatrixvonFundamentalmuster1",
              [](QStringList& shown) {
                  // The step for the text box comes last here and in the other text cases;
                  // CancelledText relies on that when it drops it.
                  return std::vector<ModalDriver::Step>{Type("1"), Note(shown)};
              }},
    ShortCase{"ZeigeGewichtsmatrix", "ZeigeGewichtsmatrixw1",
              [](QStringList& shown) { return std::vector<ModalDriver::Step>{Note(shown)}; }}};

std::vector<ShortCase> ShortCases() {
    std::vector<ShortCase> cases{
        ShortCase{"Propagiere", "Propagiere1",
                  [](QStringList&) { return std::vector<ModalDriver::Step>{}; }},
        ShortCase{"Lerne", "LerneGewichteausFundamentalmustern1",
                  [](QStringList&) { return std::vector<ModalDriver::Step>{}; }}};
    // TextCases is defined above in the same file and so is initialised before anything further
    // down that uses it.
    cases.insert(cases.end(), TextCases.begin(), TextCases.end());
    return cases;
}

// GoogleTest allows only letters, digits and underscores in these names, and they must be unique
// within the suite.
INSTANTIATE_TEST_SUITE_P(Window, ShortWork, testing::ValuesIn(ShortCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

// 30 x 30 neurons times a factor of 1000000000 make 900000000000 updates, far more than can end
// before the dialog shows and is answered.
TEST_F(Background, AbbrechenStopsARunAfterAnUpdateAndRepaints) {
    Learned(30, 30, 1000000000);
    // Taken before the run, since StateAfter needs the starting state to replay from.
    const Net before = *net();
    const Snapshot fields = Take();
    ProgressDriver progress(*window, [&](QProgressDialog* dialog) {
        ExpectProgress(dialog, "Propagiere ...");
        EXPECT_TRUE(dialog->labelText().endsWith(" von 900000000000"));
        // The window takes no input meanwhile: this click flips nothing.
        PressPixel(image->CellInterior(3, 4).center());
        PressAbbrechen(dialog);
    });
    Run("Propagiere1");
    EXPECT_TRUE(progress.Answered);
    const std::int64_t updates = window->Work().LastDone();
    EXPECT_GT(updates, 0);
    EXPECT_LT(updates, net()->StepCount());
    // Repeating exactly the reported number of updates must give the same state. A stop in the
    // middle of an update or a wrong count would show here.
    EXPECT_EQ(net()->StateText(), StateAfter(before, updates));
    ExpectGridShowsState();
    Snapshot after = Take();
    // The two fields that may differ are levelled first, so that the comparison covers all the
    // others.
    after.state = fields.state;
    after.surface = fields.surface;
    EXPECT_EQ(after, fields) << "only the state and the grid change";
}

TEST_F(Background, ClosingTheWindowDuringARunCancelsItThenCloses) {
    Learned(30, 30, 1000000000);
    const Net before = *net();
    ProgressDriver progress(*window, [&](QProgressDialog*) {
        window->close();
        // Checked right after close(), while the run is still going on: the window must put off
        // closing until the work has ended.
        EXPECT_TRUE(window->isVisible()) << "closed before the work had ended";
    });
    Run("Propagiere1");
    EXPECT_TRUE(progress.Answered);
    // The put-off close may need the event loop once more after Run() has returned.
    QTest::qWait(50);
    EXPECT_FALSE(window->isVisible());
    const std::int64_t updates = window->Work().LastDone();
    EXPECT_LT(updates, net()->StepCount());
    EXPECT_EQ(net()->StateText(), StateAfter(before, updates));
    ExpectGridShowsState();
}

TEST_F(Background, AbbrechenOfLearningLeavesTheWeightsAsBefore) {
    Learned(10, 10, 10);
    const std::string learned = net()->WeightText();
    // The random state becomes the only pattern, so learning it must give other weights than the
    // two patterns learned before.
    net()->InitPatterns(1);
    net()->StorePattern(0);
    {
        // The block ends the canceller before the second Run(), which would otherwise be cancelled
        // as well.
        CancelAtStart cancel(*window);
        Run("LerneGewichteausFundamentalmustern1");
        EXPECT_EQ(cancel.Pressed, 1);
    }
    EXPECT_EQ(net()->WeightText(), learned);
    // The same action without a cancel does change the weights, which shows that the first check
    // did not pass merely because there was nothing to learn.
    Run("LerneGewichteausFundamentalmustern1");
    EXPECT_NE(net()->WeightText(), learned) << "learning the new pattern changes the weights";
}

TEST_F(Background, AbbrechenOfLearningByARuleLeavesTheWeightsAsBefore) {
    Learned(10, 10, 10);
    // The address is kept and not a copy: after the cancel the network must still hold the very
    // same coupling object.
    const Coupling* learned = &net()->GetCoupling();
    const auto storkey = [](QWidget* dialog) {
        // The enum value is used as the index, so the box must list the rules in the order of
        // RuleKind.
        dialog->findChild<QComboBox*>("RuleBox")->setCurrentIndex(
            static_cast<int>(RuleKind::Storkey));
        PressKey(dialog, Qt::Key_Return);
    };
    {
        CancelAtStart cancel(*window);
        Run("LerneGewichtenachRegel1", {storkey});
        EXPECT_EQ(cancel.Pressed, 1);
    }
    EXPECT_EQ(&net()->GetCoupling(), learned);
    EXPECT_EQ(net()->LearnedRule(), LearningRule{});
    Run("LerneGewichtenachRegel1", {storkey});
    EXPECT_EQ(net()->GetCoupling().Description(), "Storkey");
}

class CancelledText : public Background, public testing::WithParamInterface<ShortCase> {};

TEST_P(CancelledText, IsNotShown) {
    Learned(10, 10, 10);
    const Snapshot before = Take();
    CancelAtStart cancel(*window);
    QStringList shown;
    std::vector<ModalDriver::Step> steps = GetParam().Steps(shown);
    // With the text cases this leaves no step, or only the answer "1" to the question for the
    // pattern.
    steps.pop_back(); // the box with the text
    Run(GetParam().Action, std::move(steps));
    // Gives a box that opens late the time to appear before the check.
    QTest::qWait(100);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a box opened";
    EXPECT_EQ(cancel.Pressed, 1);
    EXPECT_EQ(Take(), before);
}

INSTANTIATE_TEST_SUITE_P(Window, CancelledText, testing::ValuesIn(TextCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Background, AbbrechenOfAPictureLoadEndsTheHelperAndChangesNothing) {
    // The shell stands in for the metafile helper and runs the "metafile", which notes its
    // process and then takes half a minute.
    QTemporaryDir folder;
    const QString pidFile = folder.filePath("pid");
    const QString path = folder.filePath("slow.emf");
    QFile script(path);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // $$ is the shell's process id, and exec turns that same process into sleep. The noted id
    // therefore stays that of the helper; without exec, sleep would be a child under another id.
    script.write(QString("echo $$ > '%1'\nexec sleep 30\n").arg(pidFile).toUtf8());
    script.close();
    // The window takes over the form; the reference stays for the check at the end.
    const TImageForm1& form =
        WindowAccess::SetPictureForm(*window, std::make_unique<TImageForm1>("/bin/sh"));
    Learned(4, 4, 10);
    const Snapshot before = Take();

    ProgressDriver progress(*window, [](QProgressDialog* dialog) {
        ExpectProgress(dialog, "Lade Bild ...");
        PressAbbrechen(dialog);
    });
    Run("BILD1", {[&](QWidget* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            edit->setText(path);
            QTest::keyClick(edit, Qt::Key_Return);
        }});
    EXPECT_TRUE(progress.Answered);

    EXPECT_EQ(Take(), before);
    EXPECT_EQ(form.ImageHighX(), 49);
    QFile noted(pidFile);
    ASSERT_TRUE(noted.open(QIODevice::ReadOnly));
    const int pid = noted.readAll().trimmed().toInt();
    // An unreadable number becomes 0, and kill() takes 0 and negative ids as process groups, so
    // the test stops here first. The noted id also proves that the helper had begun.
    ASSERT_GT(pid, 0);
    // Signal 0 sends nothing and only asks whether the process exists. One that has ended but has
    // not been waited for still counts as existing, so the helper must have been reaped too.
    EXPECT_EQ(kill(pid, 0), -1) << "the helper still runs";
    // ESRCH means that there is no such process; -1 alone could also mean that access was denied.
    EXPECT_EQ(errno, ESRCH);
}

} // namespace
} // namespace ormasto
