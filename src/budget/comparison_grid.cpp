/*
 * Builds the texts of a scenario comparison grid: column 0 holds row labels, columns 1 to
 * kScenarioCount hold each scenario's figures, and three label cells hold editable targets.
 * FillColumn turns a result's means, deviations and sorted margin curve into the column's cells,
 * while ChanceBelow and MarginAtChance read that curve by linear interpolation. SetTargetText
 * reevaluates the affected row for every scenario and for its kept pre-live copy. ChangeSinceRun
 * compares the live figures with that kept copy, and ChangeText formats the difference.
 */
#include "budget/comparison_grid.h"

#include "data/field_text.h"

#include <cmath>

namespace acremark {

std::string GridCellText(GridRow row, std::optional<double> value, const NumberSeparators& sep) {
    // A cell without a value, such as a coefficient of variation for a zero mean, shows as blank.
    if (!value) return "";
    switch (row) {
    case GridRow::CMVariation:
    case GridRow::GMVariation:
        return FormatFloat("###.00%", *value, sep);
    case GridRow::ChanceBelowZero:
    case GridRow::ChanceBelowTarget1:
    case GridRow::ChanceBelowTarget2:
        return FormatFloat("0.00%", *value, sep);
    default:
        return FormatFloat("$#,##0", *value, sep);
    }
}

std::vector<SentencePart> RowSentenceParts(GridRow row, const std::string& label,
                                           const NumberSeparators& sep) {
    // The label is parsed with the grid's decimal character; if it is not a number, the raw text
    // is shown in the sentence instead.
    const auto v = ParseDouble(label, DecimalChar(sep));
    switch (row) {
    case GridRow::ChanceBelowZero:
        return {{"The chance of Gross Margin below $0 is:", SentencePart::Green}};
    case GridRow::ChanceBelowTarget1:
    case GridRow::ChanceBelowTarget2:
        return {{"The chance of GM below ", SentencePart::Black},
                {v ? FormatFloat("$#,##0", *v, sep) : label, SentencePart::Red},
                {" is:", SentencePart::Normal}};
    case GridRow::MarginAtChance:
        return {{"There is a ", SentencePart::Black},
                {(v ? FormatFloat("0", *v, sep) : label) + "%", SentencePart::Red},
                {" chance of a GM below:", SentencePart::Normal}};
    default:
        return {{label, SentencePart::Normal}};
    }
}

std::string RowSentence(GridRow row, const std::string& label, const NumberSeparators& sep) {
    std::string s;
    // Joins the parts' texts and drops their colours.
    for (const auto& p : RowSentenceParts(row, label, sep))
        s += p.text;
    return s;
}

TComparisonGrid::TComparisonGrid(ScenarioResults& results) : results_(results) {
    // One label per row, 13 in all; the target rows' labels start as the default target texts and
    // are what ReadTargets parses.
    labels_ = {"",
               "",
               "Description",
               "Expected Contribution Margin",
               "Standard Deviation of CM",
               "Coefficient of Variation of CM",
               "Expected Gross Margin",
               "Standard Deviation of GM",
               "Coefficient of Variation of GM",
               "0",
               "20000",
               "10000",
               "10"};
}

std::string TComparisonGrid::Cell(int col, int row) const {
    if (col == 0) return labels_[size_t(row)];
    if (row == Row(GridRow::Heading)) return "Scenario " + std::to_string(col);
    return GridCellText(GridRow(row), Value(col, GridRow(row)), separators);
}

double TComparisonGrid::ChanceBelow(const double* p, double v) {
    // p must ascend from p[1] to p[kCurvePoints]. The result is the interpolated curve position
    // divided by 10. For example, with p[4]=100, p[5]=200 and v=150, i is 5 and the position is
    // 4.5, giving 0.45. At or below p[1] the result is 0; at or above the last point it is 100.
    if (v <= p[1]) return 0;
    for (int i = 2; i <= kCurvePoints; ++i)
        if (v < p[i]) return (i - (p[i] - v) / (p[i] - p[i - 1])) / 10;
    return 100;
}

double TComparisonGrid::MarginAtChance(const double* p, double v) {
    // This is the inverse of ChanceBelow. For v=2.35, x is 23.5 and the result lies halfway
    // between p[23] and p[24]. NaN and negative values clamp to 0, which gives p[0].
    double x = v * 10;
    if (!(x > 0)) x = 0;
    if (x > kCurvePoints) x = kCurvePoints;
    const int index = int(std::trunc(x));
    return index < kCurvePoints ? p[index] + (x - index) * (p[index + 1] - p[index])
                                : p[kCurvePoints];
}

std::optional<TComparisonGrid::Targets> TComparisonGrid::ReadTargets(int* badRow) const {
    Targets t;
    double* slots[3] = {&t.t10, &t.t11, &t.t12};
    // Reads the three target rows in order; the first one that does not parse is reported through
    // badRow (when given) and ends the read.
    for (int row = Row(GridRow::ChanceBelowTarget1); row <= Row(GridRow::MarginAtChance); ++row) {
        auto v = ParseDouble(labels_[size_t(row)], DecimalChar(separators));
        if (!v) {
            if (badRow) *badRow = row;
            return std::nullopt;
        }
        *slots[row - Row(GridRow::ChanceBelowTarget1)] = *v;
    }
    return t;
}

std::string TComparisonGrid::BadTargetMessage(int row, const std::string& text) {
    static const char* names[] = {"first dollar target", "second dollar target", "chance target"};
    // row must be one of the three target rows, since names is indexed by its offset from the
    // first.
    return "The " + std::string(names[row - Row(GridRow::ChanceBelowTarget1)]) +
           " of the scenario comparison (row " + std::to_string(row) + ") is not a number: '" +
           text + "'";
}

void TComparisonGrid::FillColumn(ScenarioResult& r, const Targets& t) {
    auto& col = r.grid;
    // Clears every cell first, so rows that are not written below stay empty.
    col.fill(std::nullopt);
    col[size_t(Row(GridRow::CMMean))] = r.cmMean;
    col[size_t(Row(GridRow::CMStd))] = r.cmStd;
    // A zero mean has no coefficient of variation: the cell stays empty.
    if (r.cmMean != 0) col[size_t(Row(GridRow::CMVariation))] = r.cmStd / r.cmMean * 100;
    col[size_t(Row(GridRow::GMMean))] = r.gmMean;
    col[size_t(Row(GridRow::GMStd))] = r.gmStd;
    if (r.gmMean != 0) col[size_t(Row(GridRow::GMVariation))] = r.gmStd / r.gmMean * 100;
    const double* p = r.gmCurve.data();
    col[size_t(Row(GridRow::ChanceBelowZero))] = ChanceBelow(p, 0);
    col[size_t(Row(GridRow::ChanceBelowTarget1))] = ChanceBelow(p, t.t10);
    col[size_t(Row(GridRow::ChanceBelowTarget2))] = ChanceBelow(p, t.t11);
    col[size_t(Row(GridRow::MarginAtChance))] = MarginAtChance(p, t.t12);
}

std::optional<std::string> TComparisonGrid::SetTargetText(int row, const std::string& text) {
    if (row < Row(GridRow::ChanceBelowTarget1) || row > Row(GridRow::MarginAtChance))
        return std::nullopt;
    labels_[size_t(row)] = text;
    // An empty text or a lone sign or point, as left while typing, is stored but evaluates
    // nothing, and the cells keep their previous figures.
    if (text.empty() || text == "-" || text == ".") return std::nullopt;
    auto v = ParseDouble(text, DecimalChar(separators));
    if (!v) return "'" + text + "' is not a valid floating point value";
    auto evaluate = [&](ScenarioResult& r) {
        if (!r.HasResults()) return;
        r.grid[size_t(row)] = row == Row(GridRow::MarginAtChance)
                                  ? MarginAtChance(r.gmCurve.data(), *v)
                                  : ChanceBelow(r.gmCurve.data(), *v);
    };
    // Scenarios are indexed from 1, so slot 0 is never evaluated. Results without figures are
    // skipped.
    for (int s = 1; s <= kScenarioCount; ++s) {
        evaluate(results_[size_t(s)]);
        if (beforeLive_[size_t(s)]) evaluate(*beforeLive_[size_t(s)]);
    }
    return std::nullopt;
}

void TComparisonGrid::ClearAll() {
    for (int s = 1; s <= kScenarioCount; ++s) {
        results_[size_t(s)] = ScenarioResult{};
        notCurrent_[size_t(s)].reset();
        beforeLive_[size_t(s)].reset();
    }
}

void TComparisonGrid::SetNotCurrent(int s, std::optional<std::string> refusal) {
    // at() throws std::out_of_range for a scenario index outside the array.
    notCurrent_.at(size_t(s)) = std::move(refusal);
}

void TComparisonGrid::SetBeforeLive(int s, std::optional<ScenarioResult> before) {
    // Its figures under today's targets; typing a target keeps them up to date.
    if (before && before->HasResults())
        if (auto t = ReadTargets()) FillColumn(*before, *t);
    beforeLive_.at(size_t(s)) = std::move(before);
}

std::optional<TComparisonGrid::FigureChange> TComparisonGrid::ChangeSinceRun(int s,
                                                                             GridRow row) const {
    // Rows above CMMean are labels or headings and have no figures to compare.
    if (s < 1 || s > kScenarioCount || Row(row) < Row(GridRow::CMMean)) return std::nullopt;
    const auto& kept = beforeLive_[size_t(s)];
    if (!kept) return std::nullopt;
    const auto was = kept->grid[size_t(Row(row))];
    const auto now = Value(s, row);
    // A difference that does not change the displayed text counts as no change.
    if (!was || !now || GridCellText(row, was, separators) == GridCellText(row, now, separators))
        return std::nullopt;
    const double delta = *now - *was;
    // For the remaining rows (deviations, variations and chances), a fall is the improvement.
    const bool higherIsBetter =
        row == GridRow::CMMean || row == GridRow::GMMean || row == GridRow::MarginAtChance;
    return FigureChange{delta, higherIsBetter ? delta > 0 : delta < 0};
}

std::string TComparisonGrid::ChangeText(GridRow row, double delta, const NumberSeparators& sep) {
    const char* pattern = "$#,##0";
    if (row != GridRow::CMMean && row != GridRow::CMStd && row != GridRow::GMMean &&
        row != GridRow::GMStd && row != GridRow::MarginAtChance)
        pattern = "0.00%";
    // The sign is written explicitly, so a zero delta shows as "+".
    return (delta < 0 ? "-" : "+") + FormatFloat(pattern, std::fabs(delta), sep);
}

} // namespace acremark
