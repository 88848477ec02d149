/*
 * Builds the scenario comparison window: a button panel, a grid of per-scenario results with eight
 * read-only description boxes laid over its description row, and two chart pictures in a splitter
 * that TSimChart draws. Edits to the grid's target cells reach sgScenarioKeyUp through the
 * delegate and the model. That call writes the text into grid_, refits the row heights, refreshes
 * the model and, when it is open, the risk ranking. Resizes reach the window through its event
 * filter and the splitter's Resized callback: the filter places the description boxes and the
 * banner, and ChartSizeRatio keeps the split between the two pictures. Errors from menu actions
 * and edits go through Handle and Guarded. Messages go to prompts when it is set, and to a Qt
 * message box otherwise.
 */
#include "ui/chart_form.h"

#include "print/print_object.h"
#include "print/print_preview.h"
#include "print/print_progress_form.h"

#include "editor/prompts.h"
#include "results/sim_chart.h"
#include "ui/comparison_grid_view.h"
#include "ui/guarded.h"
#include "ui/risk_ranking_form.h"

#include <QAction>
#include <QBoxLayout>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QStyle>
#include <QTextOption>

#include <algorithm>

// The logo pictures live in this library's resources, which a static library must register.
static void InitChartFormResources() {
    // Registers the resources compiled under the name chart_form, so that the
    // ":/chart_form/images/..." paths used by the constructor resolve.
    Q_INIT_RESOURCE(chart_form);
}

namespace acremark {

namespace {

// Pixel geometry shared by the six large buttons; each button gets its own top.
constexpr int kButtonLeft = 6, kButtonWidth = 86, kButtonHeight = 38;
// The Report button ends at 256 + 38 = 294, so this button spans 299..329 and leaves about six
// pixels above Help at 335.
constexpr int kRiskRankingTop = 299, kRiskRankingHeight = 30;
constexpr int kLogoWidth = 95, kLogoHeight = 32, kBannerHeight = 24;
constexpr int kDescriptionRowHeight = 46; // the design height: three lines
constexpr int kDescriptionLines = 5;
constexpr int kDescriptionMargin = 2;
const QColor kSilver(0xC0, 0xC0, 0xC0);
// Written as "description|pattern" for prompts->SaveFileName; the Qt dialog path passes its own
// "(*.csv)" filter.
const char* const kCsvFilter = "CSV file|*.csv";

} // namespace

// ---- chart pictures ----

TChartPicture::TChartPicture(QWidget* parent) : QWidget(parent) {
    // The widget paints every pixel itself, so Qt skips erasing the background first; paintEvent
    // fills white for that reason.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Rebuilds the cached picture at the widget's current size; a widget with no area gets a null
// image, which paintEvent shows as plain white.
void TChartPicture::Redraw() {
    if (width() <= 0 || height() <= 0) {
        image_ = QImage();
    } else {
        // The chart measures in inches: the picture has the screen's resolution, in device
        // pixels on a high-density screen. Its pixel ratio is set after drawing, since the
        // chart draws in the picture's own pixels.
        const qreal ratio = devicePixelRatioF();
        // Sized in device pixels: a 400 x 300 widget at ratio 2 gets an 800 x 600 image.
        image_ = QImage(size() * ratio, QImage::Format_RGB32);
        // Dots per meter are dots per inch divided by 0.0254: 96 dpi at ratio 2 is 192 dpi, about
        // 7559 dots per meter.
        image_.setDotsPerMeterX(qRound(logicalDpiX() * ratio / 0.0254));
        image_.setDotsPerMeterY(qRound(logicalDpiY() * ratio / 0.0254));
        image_.fill(Qt::white);
        // With no Draw callback set, the picture stays white.
        if (Draw) Draw(image_);
        image_.setDevicePixelRatio(ratio);
    }
    // Only schedules a repaint; paintEvent copies the image.
    update();
}

void TChartPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Covers the whole widget first, since the image can be null or sized for an earlier widget
    // size.
    p.fillRect(rect(), Qt::white);
    if (!image_.isNull()) p.drawImage(0, 0, image_);
}

void TChartPicture::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Hidden pictures are not redrawn on resize; TChartForm::showEvent draws them once shown.
    if (isVisible()) Redraw();
}

TChartSplitter::TChartSplitter(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {
    // The same handle width that ChartLayout subtracts when it splits the panel.
    setHandleWidth(TChartForm::kSplitterWidth);
    // Neither picture can be dragged down to nothing.
    setChildrenCollapsible(false);
    setOpaqueResize(true);
}

void TChartSplitter::resizeEvent(QResizeEvent* event) {
    QSplitter::resizeEvent(event);
    // The form sets this to ChartLayout, so the saved left/right ratio is reapplied after every
    // resize.
    if (Resized) Resized();
}

// ---- the window ----

QString TChartForm::Caption() {
    return QStringLiteral("Acremark$ (Version 5.50 - March 26, 2023)  -  Scenario Analysis");
}

TChartForm::TChartForm(RunWorkspace& runs, TSimChart& chart, QWidget* parent)
    : QWidget(parent, Qt::Window), runs_(runs), grid_(runs.Grid()), chart_(chart) {
    InitChartFormResources();
    setWindowTitle(Caption());

    // Figures follow the user's locale; the C locale keeps "." and ",".
    const QLocale locale;
    if (locale.language() != QLocale::C) {
        grid_.separators.decimal = locale.decimalPoint().toStdString();
        grid_.separators.thousands = locale.groupSeparator().toStdString();
    }
    chart_.Separators = grid_.separators;
    const QString decimal = QString::fromStdString(grid_.separators.decimal);
    // The grid view and delegate take a single character; a separator of several characters falls
    // back to ".".
    const QChar decimalChar = decimal.size() == 1 ? decimal.front() : QLatin1Char('.');

    // Button panel.
    PanelButtons = new QWidget(this);
    PanelButtons->setFixedWidth(kButtonPanelWidth);
    // Filtered for Resize, which places the banner, and for Enter, which focuses buttons.
    PanelButtons->installEventFilter(this);
    ImageLogo = new QLabel(PanelButtons);
    ImageLogo->setPixmap(QPixmap(QStringLiteral(":/chart_form/images/chart_form_logo.png")));
    ImageLogo->setGeometry(1, 0, kLogoWidth, kLogoHeight);
    // Builds one large button with a standard icon and fixed geometry, filtered like the panel.
    auto button = [this](const QString& caption, const QString& hint, int top,
                         QStyle::StandardPixmap glyph) {
        auto* b = new QPushButton(style()->standardIcon(glyph), caption, PanelButtons);
        b->setToolTip(hint);
        b->setGeometry(kButtonLeft, top, kButtonWidth, kButtonHeight);
        b->installEventFilter(this);
        return b;
    };
    // The first four buttons sit 64 pixels apart, from 64 down to 256.
    BitBtnMain = button(QStringLiteral("Main\nInput Form"), QStringLiteral("Return to Mainform"),
                        64, QStyle::SP_ArrowBack);
    BitBtnClear = button(QStringLiteral("Clear\nScenarios"), QStringLiteral("Clear all scenarios"),
                         128, QStyle::SP_DialogResetButton);
    BitBtnPrint = button(QStringLiteral("Print\nPreview"), QStringLiteral("Print current screen"),
                         192, QStyle::SP_FileDialogContentsView);
    BitBtnReport = button(QStringLiteral("Summary\nReport"),
                          QStringLiteral("Print Scenarios Comparison Report"), 256,
                          QStyle::SP_FileDialogDetailedView);
    BitBtnHelp = button(QStringLiteral("Help"), QStringLiteral("Help for the Acremark$"), 335,
                        QStyle::SP_DialogHelpButton);
    BitBtnClose = button(QStringLiteral("&Close"), QStringLiteral("Close the current form"), 392,
                         QStyle::SP_DialogCloseButton);
    connect(BitBtnMain, &QPushButton::clicked, this, &TChartForm::BitBtnMainClick);
    connect(BitBtnClear, &QPushButton::clicked, this, &TChartForm::BitBtnClearClick);
    connect(BitBtnPrint, &QPushButton::clicked, this, &TChartForm::BitBtnPrintClick);
    connect(BitBtnReport, &QPushButton::clicked, this, &TChartForm::BitBtnReportClick);
    connect(BitBtnHelp, &QPushButton::clicked, this, &TChartForm::BitBtnHelpClick);
    connect(BitBtnClose, &QPushButton::clicked, this, &TChartForm::BitBtnCloseClick);
    // One line in the gap between the report buttons and Help.
    BitBtnRiskRanking = new QPushButton(QStringLiteral("Risk Ranking"), PanelButtons);
    BitBtnRiskRanking->setToolTip(
        QStringLiteral("Rank the scenarios by how much risk the farmer will bear"));
    BitBtnRiskRanking->setGeometry(kButtonLeft, kRiskRankingTop, kButtonWidth, kRiskRankingHeight);
    BitBtnRiskRanking->installEventFilter(this);
    connect(BitBtnRiskRanking, &QPushButton::clicked, this, &TChartForm::BitBtnRiskRankingClick);
    // Its geometry is set in eventFilter, since it follows the panel's bottom edge.
    ImageBanner = new QLabel(PanelButtons);
    ImageBanner->setPixmap(QPixmap(QStringLiteral(":/chart_form/images/chart_form_banner.png")));

    // Output panel: the grid over the charts.
    PanelOutput = new QWidget(this);
    // Each resize of this panel runs OutputPanelResize, which widens the scenario columns and
    // moves the boxes.
    PanelOutput->installEventFilter(this);
    sgScenario = new TScenarioGridView(PanelOutput);
    sgScenario->DecimalSeparator = decimalChar;
    sgScenario->setFont(QFont(QStringLiteral("Arial"), 8));
    // The model reads grid_ for targets and labels and runs_.Results() for the figures.
    model_ = new TComparisonGridModel(grid_, &runs_.Results(), this);
    delegate_ = new TComparisonGridDelegate(grid_, this);
    delegate_->DecimalSeparator = decimalChar;
    sgScenario->setModel(model_);
    sgScenario->setItemDelegate(delegate_);
    // A description of the most a report prints is read whole: the row grows from its design
    // height to five lines of the grid's font, and the grid with it.
    descriptionRowHeight_ = std::max(
        kDescriptionRowHeight, kDescriptionLines * QFontMetrics(sgScenario->font()).lineSpacing() +
                                   2 * kDescriptionMargin + 2);
    // GridHeight adds the description row's growth to the design height.
    sgScenario->setFixedHeight(GridHeight());
    sgScenario->SetCellWidth(0, TScenarioGridView::kLabelColWidth);
    sgScenario->SetCellHeight(Row(GridRow::Hairline), 1);
    sgScenario->SetCellHeight(Row(GridRow::Description), descriptionRowHeight_);
    // Starts on the first row below the fixed ones.
    sgScenario->setCurrentIndex(model_->index(kFixedRows, 0));
    // Each key's text is applied at once; Handle turns a thrown error into a message.
    delegate_->TargetKeyUp = [this](int row, const QString& text) {
        Handle([&] { sgScenarioKeyUp(row, text); });
    };
    // A commit refreshes the whole model, whereas the per-key path refreshes only the scenario
    // columns.
    model_->TargetCommitted = [this](int row, const QString& text) {
        Handle([&] {
            // Each key has already reached the model; only a text that differs is taken again.
            if (text.toStdString() != grid_.Label(row)) sgScenarioKeyUp(row, text);
            model_->Refresh();
        });
    };

    // Each action is wrapped in Handle, so a failed copy or export is reported rather than thrown
    // out of the event loop.
    GridMenu = new QMenu(this);
    ActionCopy = GridMenu->addAction(QStringLiteral("Copy"), this,
                                     [this] { Handle([this] { CopyGrid(); }); });
    ActionExportCsv = GridMenu->addAction(QStringLiteral("Export CSV…"), this,
                                          [this] { Handle([this] { ExportCsv(); }); });
    GridMenu->addSeparator();
    ActionRiskRanking = GridMenu->addAction(QStringLiteral("Risk Ranking…"), this,
                                            [this] { Handle([this] { ShowRiskRanking(); }); });
    connect(sgScenario, &QWidget::customContextMenuRequested, this, &TChartForm::GridContextMenu);

    // Boxes 1..8 match the scenario columns; slot 0 stays null, which the raise loop below skips.
    for (int s = 1; s <= 8; ++s) {
        auto* memo = new QPlainTextEdit(PanelOutput);
        memo->setReadOnly(true);
        memo->setFocusPolicy(Qt::ClickFocus); // not reached by Tab
        memo->setFrameStyle(QFrame::NoFrame);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->setFont(sgScenario->font());
        memo->document()->setDocumentMargin(kDescriptionMargin);
        // A word longer than the column still shows whole, broken where it must.
        memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        QPalette pal = memo->palette();
        pal.setColor(QPalette::Base, kSilver);
        pal.setColor(QPalette::Text, Qt::black);
        memo->setPalette(pal);
        // Only the silver Base colour paints the box; the text document's own background is left
        // undrawn.
        memo->setBackgroundVisible(false);
        memo->raise();
        DescriptionMemo[size_t(s)] = memo;
    }

    // Created once with this window as parent; ShowRiskRanking and GridChanged reuse it.
    RiskRanking = new TRiskRankingForm(runs_, this);

    PanelChart = new TChartSplitter(PanelOutput);
    ImageChartLeft = new TChartPicture(PanelChart);
    ImageChartRight = new TChartPicture(PanelChart);
    // Each picture draws through chart_ into the image Redraw prepared, at the picture's
    // device-pixel size and resolution.
    ImageChartLeft->Draw = [this](QImage& image) { chart_.PrintImageChart(image, 3); };
    ImageChartRight->Draw = [this](QImage& image) { chart_.PrintImageChart(image, 2); };
    PanelChart->addWidget(ImageChartLeft);
    PanelChart->addWidget(ImageChartRight);
    // Reapplies ChartSizeRatio whenever the splitter itself is resized.
    PanelChart->Resized = [this] { ChartLayout(); };
    // A drag by the user stores the new ratio instead.
    connect(PanelChart, &QSplitter::splitterMoved, this, &TChartForm::SplitterMoved);

    auto* output = new QVBoxLayout(PanelOutput);
    output->setContentsMargins(0, 0, 0, 0);
    output->setSpacing(0);
    output->addWidget(sgScenario);
    // The grid has a fixed height; the charts take the remaining height.
    output->addWidget(PanelChart, 1);
    auto* whole = new QHBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->setSpacing(0);
    whole->addWidget(PanelButtons);
    whole->addWidget(PanelOutput, 1);
    // Widgets created later stack above earlier siblings, so the splitter made after the boxes
    // would cover them; raising them again puts them back on top.
    for (auto* memo : DescriptionMemo)
        if (memo) memo->raise();

    // Small enough for the buttons and a readable grid; the design size is 892 x 636.
    setMinimumSize(640, 460);
    resize(892, 636);
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->geometry();
        // On a screen 800 pixels wide or less the window starts at the top-left corner. On 1920 x
        // 1080 it is centred: (959, 539) - (446, 318) = (513, 221).
        if (area.width() <= 800)
            move(area.topLeft());
        else
            move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

TChartForm::~TChartForm() {
    // An open target editor would hand its text over as it loses the focus while the widgets
    // are torn down, into a window already half destroyed. Every key it took has reached the
    // grid model already, so the editor is dropped, and nothing calls back from here on.
    model_->TargetCommitted = nullptr;
    delegate_->TargetKeyUp = nullptr;
    if (QWidget* editor = sgScenario->indexWidget(sgScenario->currentIndex())) {
        // Cuts every connection from the delegate to the view, so the editor's commit no longer
        // reaches the model.
        delegate_->disconnect(sgScenario);
        editor->removeEventFilter(delegate_);
        editor->hide();
    }
}

// Non-fixed rows normally measure the default height + 1; with change rows each grows to
// RowHeightWithChange. If that were 30 and the default 18, each row would add 30 - 18 - 1 = 11.
int TChartForm::GridHeight() const {
    const int extra =
        changeRows_ ? (kGridRows - kFixedRows) *
                          (TComparisonGridDelegate::RowHeightWithChange(sgScenario->font()) -
                           TScenarioGridView::kDefaultRowHeight - 1)
                    : 0;
    // kGridHeight assumes the 46-pixel description row, so the row's growth is added to it.
    return kGridHeight + descriptionRowHeight_ - kDescriptionRowHeight + extra;
}

void TChartForm::FitChangeRows() {
    bool any = false;
    // Stops at the first scenario and row with a change since its run.
    for (int s = 1; s <= kScenarioCount && !any; ++s)
        for (int row = kFixedRows; row < kGridRows && !any; ++row)
            any = grid_.ChangeSinceRun(s, GridRow(row)).has_value();
    // Without a change of state the heights stay as they are, so most keys cost only this scan.
    if (any == changeRows_) return;
    changeRows_ = any;
    const int h = any ? TComparisonGridDelegate::RowHeightWithChange(sgScenario->font())
                      : TScenarioGridView::kDefaultRowHeight + 1;
    for (int row = kFixedRows; row < kGridRows; ++row)
        sgScenario->SetCellHeight(row, h);
    sgScenario->setFixedHeight(GridHeight());
}

// The grid is refreshed before the charts. ChartRedraw does nothing while the window is hidden,
// and showEvent draws the charts instead.
void TChartForm::LiveResults() {
    GridChanged();
    ChartLayout();
    ChartRedraw();
}

void TChartForm::ShowForm() {
    show();
    raise();
    activateWindow();
}

void TChartForm::ShowResults() {
    LiveResults();
    ShowForm();
}

void TChartForm::GridChanged() {
    FitChangeRows();
    model_->Refresh();
    sgScenario->viewport()->update();
    // A hidden ranking is left alone; ShowRiskRanking refreshes it when shown.
    if (RiskRanking->isVisible()) RiskRanking->Refresh();
}

void TChartForm::ShowRiskRanking() {
    // Passes on the current prompts, so the ranking reports through the same channel as this
    // window.
    RiskRanking->prompts = prompts;
    if (RiskRanking->isVisible()) RiskRanking->Refresh(); // showing refreshes it otherwise
    RiskRanking->ShowForm();
}

void TChartForm::SetDescription(int s, const QString& text) {
    // A scenario outside 1..8 is ignored.
    if (s < 1 || s > 8) return;
    DescriptionMemo[size_t(s)]->setPlainText(text);
    // The tooltip shows the whole text when the box clips it.
    DescriptionMemo[size_t(s)]->setToolTip(text);
}

ScenarioDescriptions TChartForm::Descriptions() const {
    // Index 0 stays empty; scenarios are stored at their own numbers.
    ScenarioDescriptions d;
    for (int s = 1; s <= kScenarioCount; ++s)
        d[size_t(s)] = DescriptionMemo[size_t(s)]->toPlainText().toStdString();
    return d;
}

TextTable TChartForm::Table() const {
    return ComparisonTable(grid_, runs_.Results(), Descriptions());
}

// Splits the panel by ChartSizeRatio: at width 800 and ratio 0.5 the left picture gets 400 and the
// right 800 - kSplitterWidth - 400.
void TChartForm::ChartLayout() {
    const int total = PanelChart->width();
    // Before the first layout the width is 0, and splitting then would wipe the sizes.
    if (total <= 0) return;
    const int left = qRound(total * ChartSizeRatio);
    // The max keeps the right size from going negative when the ratio is near 1.
    PanelChart->setSizes({left, std::max(0, total - kSplitterWidth - left)});
}

void TChartForm::ChartRedraw() {
    if (!isVisible()) return; // showing draws them
    ImageChartLeft->Redraw();
    ImageChartRight->Redraw();
}

// Clears the grid's scenarios and descriptions, then refreshes the grid and the charts in the same
// order as LiveResults.
void TChartForm::ClearAllScenarios() {
    grid_.ClearAll();
    for (int s = 1; s <= 8; ++s)
        SetDescription(s, QString());
    GridChanged();
    ChartLayout();
    ChartRedraw();
}

void TChartForm::sgScenarioKeyUp(int row, const QString& text) {
    // The locale's decimal separator alone is a number being started, as "." alone is.
    const QChar decimal = delegate_->DecimalSeparator;
    // With "," as the separator, a cell holding just "," returns here and leaves grid_ untouched.
    if (decimal != QLatin1Char('.') && text == QString(decimal)) return;
    // Returns an error text for input it cannot take; it is shown only after the grid has been
    // refreshed.
    auto message = grid_.SetTargetText(row, text.toStdString());
    FitChangeRows();
    model_->RefreshScenarios();
    sgScenario->viewport()->update();
    if (RiskRanking->isVisible()) RiskRanking->Refresh(); // the stoplight follows the targets
    if (message) Message(QStringLiteral("Error"), QString::fromStdString(*message));
}

void TChartForm::CopyGrid() {
    // Tab-separated text, so a paste into a spreadsheet fills one cell per column.
    QGuiApplication::clipboard()->setText(QString::fromStdString(DelimitedText(Table(), '\t')));
}

void TChartForm::ExportCsv() {
    std::optional<std::string> name;
    // The prompts object, when set, chooses the file; otherwise the Qt save dialog does.
    if (prompts) {
        name = prompts->SaveFileName(kCsvFilter, lastCsvName_.toStdString());
    } else {
        const QString chosen = QFileDialog::getSaveFileName(
            this, QStringLiteral("Export CSV"), lastCsvName_, QStringLiteral("CSV file (*.csv)"));
        if (!chosen.isEmpty()) name = chosen.toStdString();
    }
    // A cancelled or empty choice writes nothing.
    if (!name || name->empty()) return;
    QString file = QString::fromStdString(*name);
    // "report" becomes "report.csv", while "report.txt" is kept as given.
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".csv");
    // Remembered as the starting name for the next export.
    lastCsvName_ = file;
    WriteCsv(file);
}

bool TChartForm::WriteCsv(const QString& fileName) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves any existing file intact.
    QSaveFile out(fileName);
    if (out.open(QIODevice::WriteOnly)) {
        const std::string csv = DelimitedText(Table(), ',');
        out.write(csv.data(), qint64(csv.size()));
        // A failed write makes commit fail too; both a failed open and a failed commit end in the
        // message below and return false.
        if (out.commit()) return true;
    }
    Message(QStringLiteral("Error"),
            QStringLiteral("Could not write %1: %2").arg(fileName, out.errorString()));
    return false;
}

void TChartForm::GridContextMenu(const QPoint& pos) {
    // The position arrives in viewport coordinates and is mapped to the screen for the popup.
    GridMenu->popup(sgScenario->viewport()->mapToGlobal(pos));
}

void TChartForm::Handle(const std::function<void()>& body) {
    Guarded(prompts, this, body);
}

void TChartForm::Message(const QString& caption, const QString& text) {
    if (prompts)
        prompts->ShowMessage(caption.toStdString(), text.toStdString());
    else
        QMessageBox::warning(this, caption, text);
}

void TChartForm::OutputPanelResize() {
    // Shares the width left after the label column and a 16-pixel allowance among eight columns: a
    // panel of 796 with a 100-pixel label column gives (796 - 100 - 16) / 8 = 85.
    const int w = std::max(0, (PanelOutput->width() - TScenarioGridView::kLabelColWidth - 16) / 8);
    for (int s = 1; s <= 8; ++s)
        sgScenario->SetCellWidth(s, w);
    // The boxes start below the heading and hairline rows, four pixels down.
    const int top = sgScenario->CellHeight(Row(GridRow::Heading)) +
                    sgScenario->CellHeight(Row(GridRow::Hairline)) + 4;
    int left = sgScenario->CellWidth(0) + 2;
    for (int s = 1; s <= 8; ++s) {
        // One pixel wider than the cell to cover the grid line. With a 100-pixel label column the
        // first box starts at 102, is 86 wide, and the next starts at 188.
        const int width = sgScenario->CellWidth(s) + 1;
        DescriptionMemo[size_t(s)]->setGeometry(left, top, width,
                                                sgScenario->CellHeight(Row(GridRow::Description)));
        left += width;
    }
}

void TChartForm::SplitterMoved() {
    const int total = PanelChart->width();
    // The ratio is taken against the whole width, handle included, matching how ChartLayout
    // applies it.
    if (total > 0) ChartSizeRatio = double(PanelChart->sizes().value(0)) / total;
}

bool TChartForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == PanelOutput)
            OutputPanelResize();
        else if (watched == PanelButtons)
            ImageBanner->setGeometry(1, PanelButtons->height() - kBannerHeight - 2, kLogoWidth,
                                     kBannerHeight);
    } else if (event->type() == QEvent::Enter) {
        // Moving the mouse over a button gives it the keyboard focus.
        if (auto* b = qobject_cast<QPushButton*>(watched)) b->setFocus(Qt::MouseFocusReason);
    }
    // Events are only observed here and are passed on unchanged.
    return QWidget::eventFilter(watched, event);
}

void TChartForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The splitter sizes are set before drawing, since each picture is drawn at its own size.
    ChartLayout();
    ChartRedraw();
}

} // namespace acremark

namespace acremark {

// The descriptions as the boxes show them, scenario 1 first.
std::array<std::string, 8> TChartForm::ReportDescriptions() const {
    const ScenarioDescriptions d = Descriptions();
    std::array<std::string, 8> out;
    for (int s = 1; s <= kScenarioCount; ++s)
        out[size_t(s - 1)] = d[size_t(s)];
    return out;
}

ComparisonPrintSource TChartForm::ComparisonSource() const {
    ComparisonPrintSource src =
        ComparisonPrintOf(runs_, chart_, ReportDescriptions(), ChartSizeRatio);
    if (ReportNote) src.note = ReportNote();
    return src;
}

EnterpriseSummarySource TChartForm::SummarySource() const {
    EnterpriseSummarySource src = EnterpriseSummaryOf(runs_, ReportDescriptions());
    if (ReportNote) src.note = ReportNote();
    return src;
}

void TChartForm::ShowReport(const std::function<void(TPrintObject&)>& compose,
                            const QString& title) {
    // Created on first use and reused by later reports.
    if (!previewDisplay_) previewDisplay_ = std::make_unique<TPreviewDisplay>(this);
    // Report warnings go through Message, and yes/no questions go through prompts or a Qt question
    // box.
    if (!printPrompts_)
        printPrompts_ = std::make_unique<TWidgetPrintPrompts>(
            this, [this](const QString& text) { Message(QStringLiteral("Warning"), text); },
            [this](const QString& text) {
                if (prompts) return prompts->AskYesNo("Confirm", text.toStdString());
                return QMessageBox::question(this, QStringLiteral("Confirm"), text) ==
                       QMessageBox::Yes;
            });
    // ReportPrompts and ReportDisplay, when set, take the place of the window's own prompts and
    // preview.
    auto report = StartReport(title, ReportPrompts ? ReportPrompts : printPrompts_.get(),
                              ReportDisplay ? ReportDisplay : previewDisplay_.get());
    compose(*report);
    // Ends the report once compose has written all of it.
    report->Quit();
}

void TChartForm::ShowReport(const ComparisonPrintSource& source) {
    ShowReport([&](TPrintObject& p) { ComposeComparisonPrint(p, source); },
               QStringLiteral("Scenario Analysis - Contribution and Gross Margins"));
}

void TChartForm::ShowReport(const EnterpriseSummarySource& source) {
    ShowReport([&](TPrintObject& p) { ComposeEnterpriseSummary(p, source); },
               QStringLiteral("Enterprise & Farm Level Summary of Expected Costs and Returns"));
}

} // namespace acremark
