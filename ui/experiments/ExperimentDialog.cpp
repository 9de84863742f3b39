// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/experiments/ExperimentDialog.h"

#include "model/RuleTable.h"

#include "ui/widgets/BackgroundWork.h"
#include "ui/widgets/Fields.h"
#include "ui/widgets/Numbers.h"
#include "ui/widgets/ShowMessage.h"
#include "ui/widgets/WindowPlace.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace ormasto {

namespace {

// Builds a dialog's form from an experiment's description and reads it back for a run. MakeForm
// walks the parameters, and MakeField makes the widgets each type needs and enters them in the map
// Fields by object name. Box, Edit, Boxes and Edits find them there through the parameter's key,
// so a derived view calls MakeForm before it reads a field, and before LayOut, which places the
// button row and status line made in MakeForm. Run joins the reading of the form, the background
// work and the message on failure, while a click on the save button leads through SaveTableClick
// to the view's own TableCsv.
QString Text(std::string_view text) {
    // A string_view need not end in a null byte, so its length goes along with the pointer.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/* The object name of a range's field: the pattern with "From", "To" or "Step" for its '%'. */
QString PartName(std::string_view pattern, const char* part) {
    // Works on a copy, so the description's pattern stays whole for the other two parts:
    // "load%Box" would give "loadFromBox", "loadToBox" and "loadStepBox". Boxes and Edits must
    // build the same names to find the fields again.
    QString name = Text(pattern);
    return name.replace(QLatin1Char('%'), QLatin1String(part));
}

// Clamps before the cast, because converting a double outside int's range is undefined: a bound of
// 1e12 becomes 2147483647. The cast then drops a fraction, so 2.9 gives 2.
int Whole(double value) {
    return static_cast<int>(std::clamp<double>(value, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
}

} // namespace

// The description is kept by reference and must outlive the dialog. Both grid counts are raised to
// at least 1, so the defaults derived from them never rest on an empty grid. No field is made
// here; the derived constructor calls MakeForm, as custom rows need the view's own members.
ExperimentDialog::ExperimentDialog(QWidget* owner, const QString& name, const QString& title,
                                   const ExperimentDescription& experiment, int columns, int rows,
                                   QString tableFile)
    : QDialog(owner), Experiment(experiment), Columns(std::max(columns, 1)),
      Rows(std::max(rows, 1)), TableFile(std::move(tableFile)) {
    setObjectName(name);
    setWindowTitle(title);
    Work = new BackgroundWork(this);
}

ExperimentDialog::~ExperimentDialog() = default;

// DialogDefault is either a keyword or the numbers themselves. "grid size" takes the offered rows
// or columns, and "grid" asks GridDefault for three numbers that suit the cell count. Empty text,
// "network", and "grid" without a GridDefault fall back to the parameter's Default.
std::vector<double> ExperimentDialog::DialogValues(const Parameter& parameter) const {
    if (parameter.DialogDefault == "grid size")
        return {static_cast<double>(parameter.Key == "rows" ? Rows : Columns)};
    if (parameter.DialogDefault == "grid" && Experiment.GridDefault) {
        // Columns is widened before the product, which could overflow int: 50000 by 50000 is
        // 2500000000.
        const std::array<int, 3> range =
            Experiment.GridDefault(static_cast<long long>(Columns) * Rows);
        // An iterator cannot become a double, so these braces pick the iterator-pair constructor,
        // which converts the three ints.
        return {range.begin(), range.end()};
    }
    const bool own = !parameter.DialogDefault.empty() && parameter.DialogDefault != "grid" &&
                     parameter.DialogDefault != "network";
    return DefaultNumbers(own ? parameter.DialogDefault : parameter.Default);
}

// Exactly one member of the result is set: Field for a single widget, Row for a range, and
// MakeForm tells them apart by that. Values are taken with at(), so a default with too few numbers
// throws std::out_of_range. Object names must be unique, since emplace keeps the first entry under
// a name.
ExperimentDialog::Made ExperimentDialog::MakeField(const Parameter& parameter) {
    const std::vector<double> values = DialogValues(parameter);
    const double scale = parameter.DialogScale;
    // A DialogHigh of 0 or less means the dialog has no bound of its own.
    const double high = parameter.DialogHigh > 0 ? parameter.DialogHigh : parameter.Value.High;
    const char* const parts[3] = {"From", "To", "Step"};
    switch (parameter.Type) {
    case ParameterType::Whole: {
        QSpinBox* box = MakeBox(this, Text(parameter.Field), Whole(parameter.Value.Low),
                                Whole(high), Whole(values.at(0)));
        Fields.emplace(parameter.Field, box);
        return {box, nullptr};
    }
    case ParameterType::WholeRange: {
        std::array<QWidget*, 3> boxes{};
        for (int p = 0; p < 3; ++p) {
            // Only the lower bound differs for the step; the upper one is shared by all three
            // boxes.
            const double low = p == 2 ? parameter.Step.Low : parameter.Value.Low;
            QSpinBox* box = MakeBox(this, PartName(parameter.Field, parts[p]), Whole(low),
                                    Whole(high), Whole(values.at(p)));
            Fields.emplace(box->objectName().toStdString(), box);
            boxes[p] = box;
        }
        return {nullptr, RangeRow(this, boxes[0], boxes[1], boxes[2])};
    }
    case ParameterType::Real: {
        // The scale applies to the shown default alone: with a scale of 100, 0.25 appears as 25.
        // Edit hands out the widget itself, so whoever reads it gets the scaled figure.
        QLineEdit* edit = MakeEdit(this, Text(parameter.Field), Real(values.at(0) * scale));
        Fields.emplace(parameter.Field, edit);
        return {edit, nullptr};
    }
    case ParameterType::RealRange: {
        std::array<QWidget*, 3> edits{};
        for (int p = 0; p < 3; ++p) {
            QLineEdit* edit =
                MakeEdit(this, PartName(parameter.Field, parts[p]), Real(values.at(p) * scale));
            Fields.emplace(edit->objectName().toStdString(), edit);
            edits[p] = edit;
        }
        return {nullptr, RangeRow(this, edits[0], edits[1], edits[2])};
    }
    case ParameterType::Seed: {
        QLineEdit* edit = MakeEdit(this, Text(parameter.Field), QString());
        // A placeholder is not text: the field still reads as empty until something is typed.
        edit->setPlaceholderText(QStringLiteral("leer: aus der Uhr"));
        Fields.emplace(parameter.Field, edit);
        return {edit, nullptr};
    }
    // A parameter of these types needs a row from `custom` or an empty Field; otherwise MakeForm
    // ends in the exception below.
    case ParameterType::Rules:
    case ParameterType::Rule:
    case ParameterType::Choice:
        break;
    }
    throw std::logic_error("ExperimentDialog: no field for this parameter's type");
}

QFormLayout* ExperimentDialog::MakeForm(const CustomRow& custom) {
    auto* form = new QFormLayout();
    const std::vector<Parameter>& parameters = Experiment.Parameters;
    for (std::size_t p = 0; p < parameters.size(); ++p) {
        const Parameter& parameter = parameters[p];
        if (parameter.Label.empty())
            continue;
        const QString label = Text(parameter.Label);
        // The test comes first because calling an empty std::function throws.
        if (QLayout* own = custom ? custom(parameter, *form) : nullptr) {
            form->addRow(label, own);
            continue;
        }
        if (parameter.Field.empty())
            continue;
        const Made made = MakeField(parameter);
        if (made.Row) {
            form->addRow(label, made.Row);
            continue;
        }
        // The fields of the unlabelled parameters after it share its row: "a x b".
        std::vector<QWidget*> joined;
        // Looks ahead to the next labelled parameter; the outer loop meets the same ones later and
        // skips them for their empty label. Ranges have left the loop above, so an equal type also
        // means that MakeField returns a single widget.
        for (std::size_t q = p + 1; q < parameters.size() && parameters[q].Label.empty(); ++q)
            if (!parameters[q].Field.empty() && parameters[q].Type == parameter.Type)
                joined.push_back(MakeField(parameters[q]).Field);
        if (joined.empty()) {
            form->addRow(label, made.Field);
            continue;
        }
        auto* row = new QHBoxLayout();
        row->addWidget(made.Field);
        for (QWidget* next : joined) {
            row->addWidget(new QLabel(QStringLiteral("x"), this));
            row->addWidget(next);
        }
        row->addStretch();
        form->addRow(label, row);
    }
    const ExperimentButtons made = MakeExperimentButtons(this);
    StartButton = made.Start;
    SaveButton = made.Save;
    ButtonRow = made.Row;
    Status = MakeExperimentStatus(this);
    // Saving works alike for every view, so it is connected here; StartButton is left to the
    // derived class.
    connect(SaveButton, &QPushButton::clicked, this, &ExperimentDialog::SaveTableClick);
    return form;
}

// Needs ButtonRow and Status from MakeForm. The two LayOut overloads share it and then add the
// chart with stretch 1, which gives it the spare height.
QVBoxLayout* ExperimentDialog::LayOutAbove(QFormLayout* form, const std::vector<QWidget*>& below) {
    QVBoxLayout* layout = ScrollingLayout(*this);
    layout->addLayout(form);
    layout->addLayout(ButtonRow);
    layout->addWidget(Status);
    for (QWidget* widget : below)
        layout->addWidget(widget);
    return layout;
}

void ExperimentDialog::LayOut(QFormLayout* form, const std::vector<QWidget*>& below,
                              QLayout* chart) {
    LayOutAbove(form, below)->addLayout(chart, 1);
}

void ExperimentDialog::LayOut(QFormLayout* form, const std::vector<QWidget*>& below,
                              QWidget* chart) {
    LayOutAbove(form, below)->addWidget(chart, 1);
}

// at() throws std::out_of_range when the key's field was never made, and the cast gives null when
// the field is another kind of widget.
QSpinBox* ExperimentDialog::Box(std::string_view key) const {
    return qobject_cast<QSpinBox*>(Fields.at(std::string(Experiment.At(key).Field)));
}

QLineEdit* ExperimentDialog::Edit(std::string_view key) const {
    return qobject_cast<QLineEdit*>(Fields.at(std::string(Experiment.At(key).Field)));
}

std::array<QSpinBox*, 3> ExperimentDialog::Boxes(std::string_view key) const {
    const std::string_view pattern = Experiment.At(key).Field;
    std::array<QSpinBox*, 3> boxes{};
    const char* const parts[3] = {"From", "To", "Step"};
    for (int p = 0; p < 3; ++p)
        boxes[p] = qobject_cast<QSpinBox*>(Fields.at(PartName(pattern, parts[p]).toStdString()));
    return boxes;
}

std::array<QLineEdit*, 3> ExperimentDialog::Edits(std::string_view key) const {
    const std::string_view pattern = Experiment.At(key).Field;
    std::array<QLineEdit*, 3> edits{};
    const char* const parts[3] = {"From", "To", "Step"};
    for (int p = 0; p < 3; ++p)
        edits[p] = qobject_cast<QLineEdit*>(Fields.at(PartName(pattern, parts[p]).toStdString()));
    return edits;
}

// For single-field types only: a range leaves Field null. The widget is entered in Fields too, so
// Box and Edit find it afterwards.
QWidget* ExperimentDialog::MakeSingleField(std::string_view key) {
    return MakeField(Experiment.At(key)).Field;
}

void ExperimentDialog::ReadRange(std::string_view key, int& from, int& to, int& step) const {
    const std::array<QSpinBox*, 3> boxes = Boxes(key);
    from = boxes[0]->value();
    to = boxes[1]->value();
    step = boxes[2]->value();
}

std::uint64_t ExperimentDialog::Seed() const {
    return ReadSeed(*Edit("seed"));
}

// `total` is called only once `read` has succeeded, so it can count from the setup that `read`
// filled in. A true result says that nothing was thrown, not that the work ran to its end; a
// cancelled run shows in the caller's own result.
bool ExperimentDialog::Run(const std::function<void()>& read, const QString& label,
                           const std::function<std::int64_t()>& total,
                           const std::function<void(WorkControl&)>& work,
                           const std::function<void()>& failed) {
    if (!ReadOrSay(read))
        return false;
    // `failed` goes first, so the window behind the message already shows the restored state.
    const auto fail = [&failed](const QString& message) {
        if (failed)
            failed();
        ShowMessage(message);
        return false;
    };
    try {
        Work->Run(label, total(), work);
    } catch (const std::bad_alloc&) {
        return fail(QStringLiteral("Der Speicher reicht für Netze dieser Größe nicht."));
    } catch (const std::invalid_argument& error) {
        // A rule that cannot learn the trials' patterns says why.
        return fail(QString::fromStdString(error.what()));
    }
    return true;
}

void ExperimentDialog::SaveTableClick() {
    const QString fileName = AskTableFile(this, TableFile);
    if (!fileName.isEmpty())
        SaveTable(fileName);
}

bool ExperimentDialog::SaveTable(const QString& fileName) {
    return SaveTableFile(fileName, [this] { return TableCsv(); });
}

// The entry must have a parameter. The "columns" and "rows" boxes must exist already, so the
// description has to list them before the rule.
QLineEdit* ExperimentDialog::MakeRuleField(const RuleEntry& entry, QLabel*& label) {
    const RuleParameter& parameter = *entry.Parameter;
    const auto neurons =
        static_cast<double>(static_cast<long long>(Box("columns")->value()) * Box("rows")->value());
    // Get on a freshly made rule of this kind yields the kind's default. Where 0 stands for N, the
    // field shows N itself, 120 on a 10 by 12 grid.
    QLineEdit* edit =
        MakeEdit(this, QString::fromLatin1(parameter.Field) + QStringLiteral("Edit"),
                 Real(parameter.ZeroIsN ? neurons : parameter.Get(LearningRule{entry.Kind})));
    edit->setMaximumWidth(100);
    label = new QLabel(QString::fromUtf8(parameter.Label) + QLatin1Char(':'), this);
    label->setBuddy(edit);
    return edit;
}

// Rule fields are not in Fields; they are found among the dialog's children by the name
// MakeRuleField gave them, and the result is null if there is none.
QLineEdit* ExperimentDialog::RuleField(const RuleParameter& parameter) const {
    return findChild<QLineEdit*>(QString::fromLatin1(parameter.Field) + QStringLiteral("Edit"));
}

void ExperimentDialog::FollowGridInRuleFields() {
    const auto neurons =
        static_cast<double>(static_cast<long long>(Box("columns")->value()) * Box("rows")->value());
    for (const RuleEntry& entry : RuleTable()) {
        if (entry.Parameter == nullptr || !entry.Parameter->ZeroIsN)
            continue;
        QLineEdit* edit = RuleField(*entry.Parameter);
        // Qt sets isModified when the user edits and clears it on setText, so these updates do not
        // count as typing. If a 10 by 10 grid grows to 10 by 12, an untouched field goes from 100
        // to 120, while a typed 90 stays.
        if (!edit->isModified())
            edit->setText(Real(neurons));
    }
}

} // namespace ormasto
