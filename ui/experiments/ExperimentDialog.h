// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/Experiments.h"

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;
class QWidget;

namespace ormasto {

class BackgroundWork;
struct RuleEntry;
struct RuleParameter;
struct WorkControl;

/* The frame of the experiments' dialogs: a form of the fields that the experiment's description
   names, with its labels, bounds and defaults; the row of "Starten", "Tabelle speichern ..." and
   "Schließen"; the status line; the run in the background with its one report of what went
   wrong; and the saving of the table. A view derived from it adds its chart and what only it
   shows. */
class ExperimentDialog : public QDialog {
    Q_OBJECT

public:
    /* Writes the table to fileName atomically, as TableCsv gives it; false, with a message box,
       when that fails (the file is then as it was). */
    bool SaveTable(const QString& fileName);

protected:
    /* columns, rows: the grid offered, for the defaults that follow it; tableFile: the file
       name offered for the table. */
    ExperimentDialog(QWidget* owner, const QString& name, const QString& title,
                     const ExperimentDescription& experiment, int columns, int rows,
                     QString tableFile);
    ~ExperimentDialog() override;

    /* A row of its own for a parameter: the layout the view puts there, nullptr for the
       frame's field; it may add rows of the view's own to the form before it. */
    using CustomRow = std::function<QLayout*(const Parameter& parameter, QFormLayout& form)>;
    /* The form: a row for every parameter with a label, in the description's order, its fields
       made as the row is reached, so that Tab follows the form. */
    QFormLayout* MakeForm(const CustomRow& custom = {});
    /* The form, the button row, the status line, `below` and the chart's layout, which takes
       the room left; in a window that scrolls where the screen is too small. */
    void LayOut(QFormLayout* form, const std::vector<QWidget*>& below, QLayout* chart);
    void LayOut(QFormLayout* form, const std::vector<QWidget*>& below, QWidget* chart);

    /* The fields by the parameter's key: a whole number's spin box, a real's or the seed's edit,
       a range's three, From, To and Step. */
    QSpinBox* Box(std::string_view key) const;
    QLineEdit* Edit(std::string_view key) const;
    std::array<QSpinBox*, 3> Boxes(std::string_view key) const;
    std::array<QLineEdit*, 3> Edits(std::string_view key) const;
    /* The parameter's single field, made and named as the form makes it, for a row of the
       view's own. */
    QWidget* MakeSingleField(std::string_view key);
    /* The values of a whole range's three boxes. */
    void ReadRange(std::string_view key, int& from, int& to, int& step) const;
    /* The seed typed, or one from the clock; ConvertError as ReadSeed throws. */
    std::uint64_t Seed() const;

    /* The field of a rule's parameter, "<Field>Edit", holding the rule's default (N on the
       grid offered where 0 stands for N), and its label, "Grad n:". */
    QLineEdit* MakeRuleField(const RuleEntry& entry, QLabel*& label);
    QLineEdit* RuleField(const RuleParameter& parameter) const;
    /* The parameters that stand for N follow the grid's boxes until the user types one. */
    void FollowGridInRuleFields();

    /* Reads and checks the setup as ReadOrSay does; then runs work in the background under
       `label` with progress out of `total`. false, with the message box the user reads, where
       reading fails, memory runs out or the work refuses its setup; `failed` is called before
       that message, where the work failed. */
    bool Run(const std::function<void()>& read, const QString& label,
             const std::function<std::int64_t()>& total,
             const std::function<void(WorkControl&)>& work,
             const std::function<void()>& failed = {});

    /* The table of the last run as CSV, as ormasto-experiment writes it. */
    virtual std::string TableCsv() const = 0;

    const ExperimentDescription& Experiment;
    QPushButton* StartButton = nullptr;
    QPushButton* SaveButton = nullptr;
    QLabel* Status = nullptr;

private:
    /* The parameter's fields, made and named; a range's in a row of their own. */
    struct Made {
        QWidget* Field = nullptr;
        QLayout* Row = nullptr;
    };
    Made MakeField(const Parameter& parameter);
    std::vector<double> DialogValues(const Parameter& parameter) const;
    /* The form, the button row, the status line and `below`; the chart comes next. */
    QVBoxLayout* LayOutAbove(QFormLayout* form, const std::vector<QWidget*>& below);
    void SaveTableClick();

    QHBoxLayout* ButtonRow = nullptr;
    int Columns = 1;
    int Rows = 1;
    QString TableFile;
    std::map<std::string, QWidget*, std::less<>> Fields; // by object name
    BackgroundWork* Work = nullptr;
};

} // namespace ormasto
