/*
 * The comparison grid's model, delegate and view. The model serves TComparisonGrid's cells
 * read-only: raw text for editing, a sentence in the label column, and Monte Carlo precision
 * tooltips. Committed target edits go out through TargetCommitted, so the grid changes only by
 * that callback. The delegate paints each cell right-aligned in tone colours, greys scenarios
 * whose last run was refused, and draws the change since the last Run under a figure.
 * AcceptedTargetKey is the one key filter: the delegate applies it inside the target editor and
 * the view applies it before an editor opens, while the view keeps the fixed rows out of the
 * cursor, selection and mouse.
 */
#include "ui/comparison_grid_view.h"

#include "budget/risk_analytics.h"
#include "data/number_format.h"
#include "print/qt_text.h"
#include "results/scenario_colors.h"
#include "ui/fit_text.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QToolTip>

#include <algorithm>

namespace acremark {

// Converts the row's sentence parts to QString text, keeping each part's tone; the delegate paints
// column 0 from these parts.
std::vector<ShownPart> LabelSentence(int row, const std::string& label,
                                     const NumberSeparators& sep) {
    std::vector<ShownPart> parts;
    for (const auto& p : RowSentenceParts(GridRow(row), label, sep))
        parts.push_back({Q(p.text), p.tone});
    return parts;
}

// Listed keys pass by key code whatever their text. Any other key passes only when its text is one
// character that is a digit, '-', '.' or the decimal separator. For example "a" is refused, and
// ',' passes when the separator is a comma.
bool AcceptedTargetKey(const QKeyEvent& event, QChar decimalSeparator) {
    switch (event.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Keys that move, delete or leave; they type nothing.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return true;
    default:
        break;
    }
    // Paste and the like carry control characters or letters, so they end here too.
    const QString text = event.text();
    // Empty text and multi-character text both end up refused here.
    if (text.size() != 1) return false;
    const QChar c = text.front();
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
           c == QLatin1Char('.') || c == decimalSeparator;
}

// ---- model ----

TComparisonGridModel::TComparisonGridModel(const TComparisonGrid& grid,
                                           const ScenarioResults* results, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid), results_(results) {}

// Empty when there are no results, the column is outside 1..kScenarioCount, that column has no
// results, or the run had no iterations. Chance rows hold percentages: 25 becomes 0.25, clamped to
// [0,1], and its standard error for n draws is scaled back to percent.
QString TComparisonGridModel::PrecisionTip(int col, int row) const {
    if (!results_ || col < 1 || col > kScenarioCount || !grid_.HasResults(col)) return {};
    // A negative iteration count is treated as zero, which gives no tip.
    const std::size_t n = std::size_t(std::max(0, (*results_)[size_t(col)].iterations));
    if (n == 0) return {};
    const GridRow r = GridRow(row);
    if (r == GridRow::ChanceBelowZero || r == GridRow::ChanceBelowTarget1 ||
        r == GridRow::ChanceBelowTarget2) {
        const auto p = grid_.Value(col, r);
        if (!p) return {};
        const double se = ChanceStandardError(std::clamp(*p / 100, 0.0, 1.0), n) * 100;
        return QStringLiteral("± %1% (Monte Carlo standard error)")
            .arg(Q(FormatFloat("0.00", se, grid_.separators)));
    }
    // A mean row's error comes from the matching standard deviation row of the same column.
    if (r == GridRow::CMMean || r == GridRow::GMMean) {
        const auto sd = grid_.Value(col, r == GridRow::CMMean ? GridRow::CMStd : GridRow::GMStd);
        if (!sd) return {};
        return QStringLiteral("± %1 (standard error of the mean)")
            .arg(Q(FormatFloat("$#,##0", MeanStandardError(*sd, n), grid_.separators)));
    }
    return {};
}

int TComparisonGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : TComparisonGrid::kRows;
}

int TComparisonGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : TComparisonGrid::kCols;
}

// EditRole gives the raw cell text and DisplayRole gives column 0 as its row sentence. The tooltip
// is an empty QVariant when there is no precision tip, so the view shows none.
QVariant TComparisonGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const std::string text = grid_.Cell(index.column(), index.row());
    if (role == Qt::EditRole) return Q(text);
    if (role == Qt::ToolTipRole) {
        const QString tip = PrecisionTip(index.column(), index.row());
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    if (role == Qt::DisplayRole) {
        if (index.column() == 0)
            return Q(RowSentence(GridRow(index.row()), text, grid_.separators));
        return Q(text);
    }
    return {};
}

Qt::ItemFlags TComparisonGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Fixed rows are enabled but neither selectable nor editable; below them only target cells can
    // be edited.
    if (index.row() < kFixedRows) return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (IsTargetCell(index.column(), index.row())) f |= Qt::ItemIsEditable;
    return f;
}

// Nothing is stored here: the row and text go to TargetCommitted when it is set. The call reports
// success even without a callback, since the grid is read-only to the model.
bool TComparisonGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !IsTargetCell(index.column(), index.row())) return false;
    if (TargetCommitted) TargetCommitted(index.row(), value.toString());
    return true;
}

void TComparisonGridModel::Refresh() {
    // Every cell, labels included.
    emit dataChanged(index(0, 0), index(TComparisonGrid::kRows - 1, TComparisonGrid::kCols - 1));
}

void TComparisonGridModel::RefreshScenarios() {
    // Starts at column 1, leaving the label column unrepainted.
    emit dataChanged(index(0, 1), index(TComparisonGrid::kRows - 1, TComparisonGrid::kCols - 1));
}

// ---- delegate ----

const QColor TComparisonGridDelegate::kSelected{0x00, 0xFF, 0xFF};
const QColor TComparisonGridDelegate::kLabelPurple{0x80, 0x00, 0x80};
const QColor TComparisonGridDelegate::kLabelBlue{0x00, 0x00, 0xFF};
const QColor TComparisonGridDelegate::kSentenceGreen{0x00, 0x80, 0x00};
const QColor TComparisonGridDelegate::kNotCurrentGrey{0x90, 0x90, 0x90};

TComparisonGridDelegate::TComparisonGridDelegate(const TComparisonGrid& grid, QObject* parent)
    : QStyledItemDelegate(parent), grid_(grid) {}

void TComparisonGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const int row = index.row(), col = index.column();
    const QColor face = option.palette.color(QPalette::Button);
    // Fixed rows take the palette's button face and the rest are white; a selected cell's cyan
    // overrides both.
    QColor fill = row < kFixedRows ? face : QColor(Qt::white);
    if (option.state & QStyle::State_Selected) fill = kSelected;

    QColor normal = option.palette.color(QPalette::WindowText);
    // The label colour depends on the row band: purple for the CM rows and blue for the GM rows.
    // Scenario columns use their scenario colour.
    if (col == 0 && row >= Row(GridRow::CMMean) && row <= Row(GridRow::CMVariation))
        normal = kLabelPurple;
    else if (col == 0 && row >= Row(GridRow::GMMean) && row <= Row(GridRow::GMVariation))
        normal = kLabelBlue;
    else if (col > 0)
        normal = ScenarioColor(col);
    // A scenario whose last run after an edit was refused shows its older figures in grey.
    const bool stale = col > 0 && row >= kFixedRows && grid_.NotCurrent(col).has_value();
    // Grey overrides every other text colour, but only below the fixed rows.
    if (stale) normal = kNotCurrentGrey;

    painter->save();
    painter->setClipRect(option.rect);
    painter->fillRect(option.rect, fill);
    painter->setFont(option.font);
    const QFontMetrics fm(option.font);
    const std::string text = grid_.Cell(col, row);
    // Column 0 may have several tone parts; a figure is a single part, shortened to fit the cell.
    const auto parts =
        col == 0 ? LabelSentence(row, text, grid_.separators)
                 : std::vector<ShownPart>{{ShownFigure(fm, Q(text), option.rect.width())}};
    // Right to left, so the sentence ends 5 pixels inside the cell's right edge.
    int x = option.rect.x() + option.rect.width() - 5;
    const int baseline = option.rect.top() + fm.ascent();
    // Parts are walked from last to first, and each part's width is subtracted first so x is its
    // left edge.
    for (auto p = parts.rbegin(); p != parts.rend(); ++p) {
        x -= fm.horizontalAdvance(p->text);
        switch (p->tone) {
        case SentencePart::Normal:
            painter->setPen(normal);
            break;
        case SentencePart::Black:
            painter->setPen(Qt::black);
            break;
        case SentencePart::Red:
            painter->setPen(Qt::red);
            break;
        case SentencePart::Green:
            painter->setPen(kSentenceGreen);
            break;
        }
        painter->drawText(QPoint(x, baseline), p->text);
    }
    // Under a figure that changed since the last explicit Run: the change, in small text,
    // green when it is good for the farm and red when not.
    if (col > 0 && row >= kFixedRows) {
        // No change line is drawn when the grid reports no change for this cell.
        if (auto change = grid_.ChangeSinceRun(col, GridRow(row))) {
            const QFont small = ChangeFont(option.font);
            const QFontMetrics sfm(small);
            const QString t =
                Q(TComparisonGrid::ChangeText(GridRow(row), change->delta, grid_.separators));
            painter->setFont(small);
            painter->setPen(change->better ? kSentenceGreen : QColor(Qt::red));
            // Its right edge sits 4 pixels inside rect.right(), which is x+width-1, so it lines up
            // with the main text's 5-pixel inset. It sits one main line below the cell's top.
            painter->drawText(QPoint(option.rect.right() - 4 - sfm.horizontalAdvance(t),
                                     option.rect.top() + fm.height() + sfm.ascent()),
                              t);
        }
    }
    painter->restore();
}

int TComparisonGridDelegate::RowHeightWithChange(const QFont& cellFont) {
    // The main line's height plus the change line's height plus one pixel, matching where paint
    // draws the change line.
    return QFontMetrics(cellFont).height() + QFontMetrics(ChangeFont(cellFont)).height() + 1;
}

QFont TComparisonGridDelegate::ChangeFont(const QFont& cellFont) {
    QFont small = cellFont;
    // The size drops by 1.5 points with a floor of 6: 8.25pt becomes 6.75pt and 7pt becomes 6pt.
    small.setPointSizeF(std::max(6.0, cellFont.pointSizeF() - 1.5));
    return small;
}

QString TComparisonGridDelegate::ShownFigure(const QFontMetrics& fm, const QString& text,
                                             int cellWidth) {
    // The text ends 5 pixels inside the right edge; a pixel is left at the left edge.
    return FittedNumber(fm, text, cellWidth - 6);
}

// For scenario columns the tooltip joins up to three lines: the full text when the shown figure
// was shortened, the model's precision tip, and the refusal reason below the fixed rows. Column 0
// and other events go to the base class.
bool TComparisonGridDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                        const QStyleOptionViewItem& option,
                                        const QModelIndex& index) {
    if (event && event->type() == QEvent::ToolTip && index.isValid() && index.column() > 0) {
        const QString text = QString::fromStdString(grid_.Cell(index.column(), index.row()));
        QStringList tip;
        if (ShownFigure(QFontMetrics(option.font), text, option.rect.width()) != text) tip << text;
        const QString precision = index.data(Qt::ToolTipRole).toString();
        if (!precision.isEmpty()) tip << precision;
        if (index.row() >= kFixedRows)
            if (const auto& refusal = grid_.NotCurrent(index.column()))
                tip << QStringLiteral("Not current: the run after the last change was refused:\n") +
                           Q(*refusal);
        if (!tip.isEmpty()) {
            QToolTip::showText(event->globalPos(), tip.join(QLatin1Char('\n')), view);
            return true;
        }
        // With nothing to show, any open tooltip is hidden and false is returned.
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

QWidget* TComparisonGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const {
    // Only target cells get an editor; returning null for the others opens none.
    if (!IsTargetCell(index.column(), index.row())) return nullptr;
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setFont(option.font);
    // No paste from a menu: only typed keys reach a target.
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    // The row is stored on the editor so eventFilter can report which target is being typed.
    edit->setProperty("targetRow", index.row());
    return edit;
}

void TComparisonGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    // The text is set only when it differs, which keeps the cursor where it is while the text
    // already matches.
    if (edit && edit->text() != text) edit->setText(text);
}

void TComparisonGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                           const QModelIndex& index) const {
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        model->setData(index, edit->text(), Qt::EditRole);
}

void TComparisonGridDelegate::updateEditorGeometry(QWidget* editor,
                                                   const QStyleOptionViewItem& option,
                                                   const QModelIndex&) const {
    editor->setGeometry(option.rect);
}

bool TComparisonGridDelegate::eventFilter(QObject* object, QEvent* event) {
    if (auto* edit = qobject_cast<QLineEdit*>(object)) {
        // A refused key press is swallowed before the line edit sees it.
        if (event->type() == QEvent::KeyPress &&
            !AcceptedTargetKey(*static_cast<QKeyEvent*>(event), DecimalSeparator))
            return true;
        if (event->type() == QEvent::KeyRelease && TargetKeyUp) {
            // A message about the text may take the focus and close the editor meanwhile.
            QPointer<QLineEdit> guard(edit);
            // Each key release reports the editor's whole current text, not just the key.
            TargetKeyUp(edit->property("targetRow").toInt(), edit->text());
            // Once the editor is gone, the base filter must not be handed it.
            if (!guard) return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// ---- view ----

TScenarioGridView::TScenarioGridView(QWidget* parent) : QTableView(parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // A minimum section size of 1 lets columns and rows be set smaller than the header's default
    // minimum.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kDefaultRowHeight + 1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setShowGrid(true);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // AnyKeyPressed opens an editor on a typed key, which is why keyPressEvent filters keys first.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // The view emits customContextMenuRequested instead of showing a menu of its own.
    setContextMenuPolicy(Qt::CustomContextMenu);
}

QModelIndex TScenarioGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    QModelIndex next = QTableView::moveCursor(action, modifiers);
    // A move that stays below the fixed rows, or goes nowhere, passes through unchanged.
    if (!next.isValid() || next.row() >= kFixedRows) return next;
    // The fixed rows are never current: stop at the first row below them.
    if (action == MovePrevious) return currentIndex();
    // MoveNext wraps to column 0 of the first row below the fixed rows. Other moves keep their
    // column there; for example, MoveUp from that row stays in its column.
    return model()->index(kFixedRows, action == MoveNext ? 0 : next.column());
}

void TScenarioGridView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    // A press on a fixed row is accepted and dropped, so it neither selects nor moves the current
    // cell.
    if (at.isValid() && at.row() < kFixedRows) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void TScenarioGridView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    // Dropped for the same reason as presses, so a double-click never starts an edit there.
    if (at.isValid() && at.row() < kFixedRows) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void TScenarioGridView::keyPressEvent(QKeyEvent* event) {
    // The key filter holds before the editor opens too: a key it discards does not start one.
    const QModelIndex cur = currentIndex();
    // Keys with empty text, such as arrows, always go on to the base handling. During editing the
    // delegate's filter handles keys instead.
    if (state() != EditingState && cur.isValid() && IsTargetCell(cur.column(), cur.row()) &&
        !event->text().isEmpty() && !AcceptedTargetKey(*event, DecimalSeparator)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace acremark
