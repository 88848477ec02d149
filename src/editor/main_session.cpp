/*
 * Models the main window: the scenario selector, the land location and its risk area and soil
 * zone, the file commands, the help buttons and the run, and it serves as the columns' host. Edits
 * live in the columns' working copies (Crops) until Crops.SaveDataSet writes them into the store
 * (dmRisk), which happens before a scenario switch and before a save. Opening a file, clearing or
 * copying a scenario changes the store first and then reloads the columns. A run reads the shown
 * columns, writes its results back into their records and remembers what it was run from, so that
 * later changes can be measured against it.
 */
#include "editor/main_session.h"

#include <chrono>

#include "budget/run_reference.h"
#include "data/field_text.h"
#include "data/land_location.h"

#include <filesystem>

namespace acremark {

// Crops gets this session as its host, so the columns read the selectors and the current scenario
// from here.
TMainSession::TMainSession(Prompts& prompts, SettingsStore& settings, WelcomeWindow& welcome,
                           const std::string& programPath)
    : RiskData(programPath), Runs(&StatusBar1), Crops(dmRisk, prompts, *this), prompts_(prompts),
      settings_(settings), welcome_(welcome) {
    Runs.Panels = &StatusBar1;
    live_ = settings.LiveUpdate();
    Caption = kProgramTitle;
    // ScenarioChanging is held on across the set-up and the first scenario switch.
    ScenarioChanging = true;
    ComboBoxScenario.ItemIndex = 0;
    // -1 means no soil zone or risk area chosen, and every scenario's index starts the same way.
    ComboBoxSoilType.ItemIndex = -1;
    ComboBoxRiskArea.ItemIndex = -1;
    dmRisk.SoilZoneIndex.fill(-1);
    dmRisk.RiskAreaIndex.fill(-1);
    EditScenarioDescription = dmRisk.ScenarioDescriptions[0];
    // No data module yet: the switch asks nothing and there are no columns to load.
    ComboBoxScenarioChange(1);
    ScenarioChanging = false;
}

// dataModule_ gates the blank-scenario question and every location lookup.
void TMainSession::DataModuleCreate(std::shared_ptr<const TReferenceTables> tables) {
    dmRisk.DataModuleCreate(std::move(tables));
    dataModule_ = true;
}

void TMainSession::DataModuleCreate(const std::string& folder) {
    dmRisk.DataModuleCreate(folder);
    dataModule_ = true;
}

void TMainSession::SetSeparators(const NumberSeparators& s) {
    Crops.Separators = s;
    // The columns and the comparison grid share one set of separators, so typed and shown numbers
    // agree.
    Runs.Grid().separators = s;
}

void TMainSession::FormShow() {
    // Build is called before the load so that all 32 columns exist to take the records.
    Crops.Build();
    Crops.LoadDataSet(CurrentScenario());
    for (int k = 1; k <= 2; ++k)
        if (!Crops.Crop(k).Shown()) Crops.HeaderControl1SectionClick(k);
    HelpTitle = kHelpViewerTitle;
    HelpUserGuidePage = kUserGuidePage;
    HelpAboutPage = kAboutPage;
    if (!settings_.NotShowWelcomeForm())
        settings_.SetNotShowWelcomeForm(welcome_.ShowModal(Caption));
    WelcomeStartCaption = "Resume";
}

bool TMainSession::FormCloseQuery() {
    // Returning true lets the window close. No closes without saving, and Yes closes only when the
    // save succeeds.
    switch (prompts_.AskYesNoCancel(kConfirmCaption, kSaveInputQuestion)) {
    case PromptAnswer::Cancel:
        return false;
    case PromptAnswer::No:
        Closed = true;
        break;
    case PromptAnswer::Yes:
        // A cancelled or failed save keeps the window open, so no input is lost unasked.
        Closed = BitBtnSaveClick();
        break;
    }
    return Closed;
}

// --- Scenarios -------------------------------------------------------------------------------

void TMainSession::ComboBoxScenarioChange(int q) {
    // Scenarios count from 1, and any q outside them is ignored.
    if (q < 1 || q > kScenarioCount) return;
    // A refused typed text keeps the scenario shown.
    if (!Crops.LeaveFocus()) return;
    ScenarioChanging = true;
    // ScenarioNo still names the old scenario here, so its columns are written back under that
    // scenario.
    Crops.SaveDataSet();
    liveUndo_.reset(); // undo belongs to the scenario it was made in
    ComboBoxScenario.ItemIndex = q - 1;
    if (dataModule_ && !dmRisk.cdsRisk.HasScenario(q)) {
        // The copy offered by default is the previous scenario, or scenario 1 for scenarios 1 and
        // 2: for q = 4 it is 3.
        const int preselected = q <= 2 ? 1 : q - 1;
        CopyScenarioAnswer a = prompts_.AskCopyScenario(
            "Scenario " + std::to_string(q) + " is a blank scenario", preselected);
        if (a.Yes && a.Scenario >= 1 && a.Scenario <= kScenarioCount) {
            const int p = a.Scenario;
            RiskData.Legacy.CopyScenario(p, q);
            dmRisk.CopyScenarioDataSet(p, q);
            EditScenarioDescriptionChange(dmRisk.ScenarioDescriptions[size_t(p - 1)]);
        }
    }
    // Shows scenario q's description in the edit and stores it again for the current scenario.
    EditScenarioDescriptionChange(dmRisk.ScenarioDescriptions[size_t(q - 1)]);
    ScenarioChanging = false;
    // The selectors can only be changed in scenario 1, so they are enabled or disabled again for q
    // before the columns load.
    UpdateSoilSelectorEnabled();
    Crops.LoadDataSet(q);
}

void TMainSession::miScenario1Click(int p) {
    const int c = CurrentScenario();
    // Copying the current scenario onto itself is ignored.
    if (p < 1 || p > kScenarioCount || p == c) return; // the current scenario's item is disabled
    RiskData.Legacy.CopyScenario(p, c);
    // Scenario c's records are emptied before p's are copied in. The reload then replaces any
    // column edits that were not saved.
    dmRisk.EmptyScenarioDataSet(c);
    dmRisk.CopyScenarioDataSet(p, c);
    Crops.LoadDataSet(c);
    EditScenarioDescriptionChange(dmRisk.ScenarioDescriptions[size_t(p - 1)]);
}

std::array<bool, kScenarioCount> TMainSession::PopupMenu1Popup() const {
    std::array<bool, kScenarioCount> items{};
    for (int p = 1; p <= kScenarioCount; ++p)
        items[size_t(p - 1)] = CopyFromEnabled(p);
    return items;
}

void TMainSession::miClearCurrentScenarioClick() {
    const int c = CurrentScenario();
    // The legacy data, the description and the stored records are cleared, and the reload then
    // shows the scenario's columns empty.
    RiskData.Legacy.ClearScenario(c);
    EditScenarioDescriptionChange("");
    dmRisk.EmptyScenarioDataSet(c);
    Crops.LoadDataSet(c);
}

void TMainSession::EditScenarioDescriptionChange(const std::string& text) {
    EditScenarioDescription = text;
    dmRisk.SetScenarioDescription(CurrentScenario(), text);
}

// --- Land location, soil zone, risk area -----------------------------------------------------

void TMainSession::UpdateSoilSelectorEnabled() {
    // The soil zone belongs to the farm: it is chosen in scenario 1, and only for a location
    // that is known (or not yet entered).
    const bool on = CurrentScenario() == 1 && !locationUnknown_;
    ComboBoxSoilType.Enabled = on;
    ComboBoxRiskArea.Enabled = on;
}

void TMainSession::DBEdit1Change(int edit, const std::string& text) {
    // Only edits 0 to 2 exist, and text that has not changed does not run the rule again.
    if (edit < 0 || edit > 2 || LocationEdit[size_t(edit)] == text) return;
    LocationEdit[size_t(edit)] = text;
    LandLocationRule();
}

bool TMainSession::LocationEditExit(int edit) {
    if (edit < 0 || edit > 2) return true;
    const std::string text = LocationEdit[size_t(edit)];
    // The text is checked against its field's rules only when the edit is left, not on every
    // change.
    TextConversion c = ConvertFieldText(LocationField(edit), text);
    if (!c.Ok()) {
        prompts_.ShowMessage("Error", c.error);
        // The last accepted text goes back into the edit, which runs the location rule again for
        // it.
        DBEdit1Change(edit, locationAccepted_[size_t(edit)]);
        return false;
    }
    // This text becomes the one a later refused edit falls back to.
    locationAccepted_[size_t(edit)] = text;
    return true;
}

void TMainSession::LandLocationRule() {
    bool filled = true;
    for (const auto& t : LocationEdit)
        if (t.find_first_not_of(" \t") == std::string::npos) filled = false;
    std::optional<int64_t> parts[3];
    if (filled)
        for (int i = 0; i < 3; ++i) {
            parts[i] = ParseInteger(LocationEdit[size_t(i)]);
            // Text that is no 16-bit whole number is refused by the edit's field when it is
            // handed over; until then there is no location to look up.
            if (!parts[i] || *parts[i] < -32768 || *parts[i] > 32767) filled = false;
        }
    if (filled) {
        // The code is built only when all three parts are filled and each fits 16 bits, so a part
        // of -32769 leaves the location unchanged.
        const int32_t code = EncodeLandLocation(int(*parts[0]), int(*parts[1]), int(*parts[2]));
        dmRisk.LocationCode = code;
        // Both selectors are cleared first, so an unknown location leaves no zone or area from the
        // previous one.
        ComboBoxSoilType.ItemIndex = -1;
        ComboBoxRiskArea.ItemIndex = -1;
        std::optional<int> area;
        // Without a data module no lookup is made, and the location counts as unknown.
        if (dataModule_) area = LocationRiskAreaIndex(dmRisk.Ref(), code);
        if (area) {
            ComboBoxRiskArea.ItemIndex = *area;
            // Risk area indexes count from 0 but areas from 1, hence the + 1. Aqua marks the zone
            // as the area's default.
            ComboBoxSoilType.ItemIndex = RiskAreaDefaultSoilZone(*area + 1);
            ComboBoxSoilType.Color = CellColor::Aqua;
            locationUnknown_ = false;
            UpdateSoilSelectorEnabled();
        } else {
            ComboBoxSoilType.Color = CellColor::White;
            locationUnknown_ = true;
            UpdateSoilSelectorEnabled();
            prompts_.ShowMessage("Warning", kUnknownLocationMessage);
        }
        // Both choices are copied into every scenario's entries, even when they were cleared
        // above.
        RiskAreaChanged();
        SoilTypeChanged();
    }
    // While the location is not a known one, no field can be edited; columns shown later
    // follow the same state.
    Crops.SetColumnsEnabled(!locationUnknown_);
}

bool TMainSession::LocationFound() const {
    // Without a data module no location is found.
    return dataModule_ && LocationRiskAreaIndex(dmRisk.Ref(), dmRisk.LocationCode).has_value();
}

std::optional<int> TMainSession::LocationRiskAreaIndex(const TReferenceTables& ref, int32_t code) {
    // The table gives areas from 1 and the selector counts from 0, so area 3 gives index 2.
    if (auto area = ref.cdsTRWRA.RiskArea(code)) return *area - 1;
    return std::nullopt;
}

int TMainSession::OpenedRiskAreaIndex(const TReferenceTables& ref, std::optional<int32_t> code,
                                      int storedIndex) {
    // A location the table knows decides the area, and only otherwise is the stored index used.
    if (code)
        if (auto area = LocationRiskAreaIndex(ref, *code)) return *area;
    return storedIndex;
}

void TMainSession::ComboBoxSoilTypeChange(int index) {
    // -1 (no zone) is accepted, and any other value outside the zones is ignored.
    if (index < -1 || index >= kSoilZoneCount) return;
    ComboBoxSoilType.ItemIndex = index;
    SoilTypeChanged();
}

void TMainSession::ComboBoxRiskAreaChange(int index) {
    if (index < -1 || index >= kRiskAreaCount) return;
    ComboBoxRiskArea.ItemIndex = index;
    RiskAreaChanged();
}

void TMainSession::SoilTypeChanged() {
    // Every entry of both arrays takes the selectors' current values, so all scenarios share one
    // soil zone and one risk area.
    dmRisk.SoilZoneIndex.fill(ComboBoxSoilType.ItemIndex);
    dmRisk.RiskAreaIndex.fill(ComboBoxRiskArea.ItemIndex);
}

void TMainSession::RiskAreaChanged() {
    // The crop and practice lists read the risk area of scenario 1 whenever they are shown.
    dmRisk.RiskAreaIndex.fill(ComboBoxRiskArea.ItemIndex);
}

bool TMainSession::SoilZoneWarning() const {
    const int area = ComboBoxRiskArea.ItemIndex, soil = ComboBoxSoilType.ItemIndex;
    // True only when both are chosen and the zone is not the area's default.
    return area >= 0 && soil >= 0 && soil != RiskAreaDefaultSoilZone(area + 1);
}

// --- Files -----------------------------------------------------------------------------------

std::string TMainSession::OpenDialogPreset() const {
    // An open or saved file is offered again, and otherwise the last folder used, or the documents
    // folder when none is stored.
    if (hasFile_) return RiskData.FileName;
    const std::string folder = settings_.LastFolder();
    return folder.empty() ? DocumentsFolder : folder;
}

std::string TMainSession::SaveDialogPreset() const {
    if (hasFile_) return RiskData.FileName;
    // The program's own folder is no place for a farm (an installed one is read-only).
    const std::string folder = OpenDialogPreset();
    // With no folder at all, the dialog gets the bare default name.
    if (folder.empty()) return kDefaultFileName;
    return (std::filesystem::path(folder) / kDefaultFileName).string();
}

void TMainSession::RememberFolder(const std::string& fileName) {
    std::error_code ec;
    const auto folder = std::filesystem::absolute(fileName, ec).parent_path();
    // A path that cannot be made absolute, or has no parent, leaves the stored folder alone.
    if (!ec && !folder.empty()) settings_.SetLastFolder(folder.string());
}

void TMainSession::BitBtnOpenClick() {
    // Typed text is stored before the dialog opens, and a refusal cancels the command.
    if (!Crops.LeaveFocus()) return;
    auto chosen = prompts_.OpenFileName(kDataFileFilter, OpenDialogPreset());
    if (!chosen) return;
    RememberFolder(*chosen);
    OpenFile(*chosen);
}

void TMainSession::OpenAtStart(const std::string& fileName) {
    if (!Crops.LeaveFocus()) return;
    const std::string given = TRiskData::WithCrsExtension(fileName);
    std::error_code ec;
    const std::string full = std::filesystem::absolute(given, ec).lexically_normal().string();
    // A path that cannot be made absolute is still handed to OpenFile, which reports the failure.
    if (ec || std::filesystem::exists(full, ec)) {
        OpenFile(full);
        return;
    }
    // Nothing to read: the farm keeps what it holds and takes the name, as a Save would.
    RiskData.FileName = full;
    hasFile_ = true;
    Caption = TRiskData::TitleFor(RiskData.FileName);
    PanelFileName = TRiskData::PanelName(RiskData.FileName);
    RememberFolder(full);
    prompts_.ShowMessage("Information", given + kNewFileMessage);
}

void TMainSession::OpenFile(const std::string& fileName) {
    if (!Crops.LeaveFocus()) return;
    // Opening is atomic: a missing, damaged or refused file changes nothing at all, the file
    // name included.
    const std::string before = RiskData.FileName;
    // The name is set before the open and restored on any outcome other than Opened.
    RiskData.FileName = TRiskData::WithCrsExtension(fileName);
    const TReferenceTables& ref = dmRisk.Ref();
    OpenOutcome o = RiskData.Open(dmRisk, [&ref](int code) {
        const TCropRow* row = ref.cdsCrops.Find(code);
        // An unknown crop code gives an empty unit.
        return row ? row->Unit : std::string();
    });
    if (o.kind != OpenOutcome::Kind::Opened) {
        RiskData.FileName = before;
        // Only a refusal is reported, and any other failure changes nothing without a message.
        if (o.kind == OpenOutcome::Kind::Refused)
            prompts_.ShowMessage(o.refusal.caption, o.refusal.message);
        return;
    }
    // Results, remembered run inputs, the undo and pending live runs all belong to the farm that
    // was shown, so they are dropped.
    Runs.Grid().ClearAll();
    liveInput_.fill(std::nullopt);
    liveUndo_.reset();
    DropLiveJobs();
    ComboBoxScenario.ItemIndex = 0;

    // The location edits take the file's location; the rule runs once when it differs.
    std::array<std::string, 3> texts;
    // With no location in the file, all three edits become empty.
    if (o.locationCode) {
        const TLandLocation l = DecodeLandLocation(*o.locationCode);
        texts = {std::to_string(l.Township), std::to_string(l.Range), std::to_string(l.Meridian)};
    }
    // Read before the location rule, whose soil change overwrites the stored zone with the area's
    // default.
    const int fileSoil = dmRisk.SoilZoneIndex[0];
    // Identical texts skip the rule, so the file's stored zone and area are kept as they are.
    if (texts != LocationEdit) {
        LocationEdit = texts;
        locationAccepted_ = texts;
        LandLocationRule();
        // The soil zone in the file is the user's choice for this farm: kept when valid.
        if (o.locationCode && LocationFound() && fileSoil >= 0 && fileSoil < kSoilZoneCount) {
            ComboBoxSoilType.ItemIndex = fileSoil;
            SoilTypeChanged();
        }
    }
    const int soil = dmRisk.SoilZoneIndex[0], area = dmRisk.RiskAreaIndex[0];
    // Stored indexes outside the lists show as no choice.
    ComboBoxSoilType.ItemIndex = soil >= 0 && soil < kSoilZoneCount ? soil : -1;
    ComboBoxRiskArea.ItemIndex = area >= 0 && area < kRiskAreaCount ? area : -1;
    EditScenarioDescription = dmRisk.ScenarioDescriptions[0];
    Caption = TRiskData::TitleFor(RiskData.FileName);
    PanelFileName = TRiskData::PanelName(RiskData.FileName);
    hasFile_ = true;

    RiskAreaChanged();
    UpdateSoilSelectorEnabled();
    // Columns stay disabled while the location is unknown.
    Crops.SetColumnsEnabled(!locationUnknown_);
    Crops.LoadDataSet(1);
    EditScenarioDescriptionChange(EditScenarioDescription);
}

bool TMainSession::BitBtnSaveClick() {
    // The typed text must be stored before the columns are written to the store.
    if (!Crops.LeaveFocus()) return false;
    auto chosen = prompts_.SaveFileName(kDataFileFilter, SaveDialogPreset());
    if (!chosen) return false;
    RememberFolder(*chosen);
    RiskData.FileName = TRiskData::WithCrsExtension(*chosen);
    // The columns go into the store before the file is written from it.
    Crops.SaveDataSet();
    if (auto error = RiskData.Save(dmRisk)) {
        prompts_.ShowMessage("Error", *error);
        return false;
    }
    // The file name and caption count as the farm's only after a successful save.
    hasFile_ = true;
    Caption = TRiskData::TitleFor(RiskData.FileName);
    PanelFileName = TRiskData::PanelName(RiskData.FileName);
    return true;
}

// --- Welcome window, user guide --------------------------------------------------------------

void TMainSession::BitBtnWelcomeClick() {
    settings_.SetNotShowWelcomeForm(welcome_.ShowModal(Caption));
}

std::optional<std::string> TMainSession::BitBtnHelpClick(const std::string& programFolder) {
    return BitBtnHelpClick(std::vector<std::string>{programFolder});
}

std::optional<std::string> TMainSession::BitBtnHelpClick(const std::vector<std::string>& folders) {
    std::string looked;
    // The first folder holding the guide wins, and each path that fails is added to the warning.
    for (const std::string& folder : folders) {
        const std::filesystem::path guide = std::filesystem::path(folder) / "UserGuide.pdf";
        std::error_code ec;
        if (std::filesystem::is_regular_file(guide, ec)) return guide.string();
        looked += "\r    " + guide.lexically_normal().string();
    }
    prompts_.ShowMessage("Warning!",
                         "The User Guide can not be found. It was looked for at:" + looked +
                             "\rPlease ask the supplier of this program for a copy "
                             "of UserGuide.pdf.");
    return std::nullopt;
}

void TMainSession::ContactUsClick() {
    prompts_.ShowMessage("Contact Information!",
                         "The most recent version of Acremark$ can be found on the "
                         "publisher's web site.");
}

// --- The run ---------------------------------------------------------------------------------

RunOutcome TMainSession::BitBtn1Click() {
    if (!Crops.LeaveFocus()) {
        // A refused typed text fails the run without any message, since the edit has already
        // refused it.
        RunOutcome o;
        o.refused = true;
        return o;
    }
    RunOutcome o = RunColumns(Iterations());
    if (o.refused) {
        prompts_.ShowMessage(o.caption, o.message);
        return o;
    }
    // An explicit Run is the new point the changes are measured from; a live run still under
    // way is not put in place after it.
    DropLiveJobs();
    const int s = CurrentScenario();
    Runs.Grid().SetBeforeLive(s, std::nullopt);
    Runs.Grid().SetNotCurrent(s, std::nullopt);
    liveUndo_.reset();
    return o;
}

RunOutcome TMainSession::RunColumns(int iterations) {
    std::vector<FieldRecord> fields;
    RunRequest req;
    // Only the run's fields, the shown columns from the left up to the first hidden one, are sent,
    // with their header texts.
    ShownRunFields(fields, req.headers);
    req.scenario = CurrentScenario();
    req.fields = &fields;
    req.riskAreaIndex = ComboBoxRiskArea.ItemIndex;
    req.iterations = iterations;
    // A nonzero RunSeed overrides the common seed.
    req.seed = RunSeed ? RunSeed : CommonSeed();
    RunOutcome o = Runs.Run(req, MakeRunReference(dmRisk.Ref()));
    if (o.refused) return o;
    if (CommonSeed()) StatusBar1.SetPanelText(2, StatusBar1.Panels[2] + ", " + CommonSeedNote());
    // The results belong to the columns' records; they reach the store with the columns.
    for (size_t k = 0; k < fields.size(); ++k)
        for (int f : kFieldResults)
            Crops.Crop(int(k) + 1).Record().Set(f, fields[k].Get(f));
    // Remembers what was run and the columns as they stood, which is what later changes are
    // compared with.
    RememberRunInput(req.scenario);
    return o;
}

void TMainSession::ShownRunFields(std::vector<FieldRecord>& fields,
                                  std::vector<std::string>& headers) const {
    const int n = Crops.RunFieldCount();
    // Appends without clearing, so both vectors are expected to arrive empty.
    for (int k = 1; k <= n; ++k) {
        fields.push_back(Crops.Crop(k).Record());
        headers.push_back(Crops.Crop(k).Section.Text);
    }
}

RunOutcome TMainSession::RadioGroupIterationClick(int index) {
    // An index outside the choices keeps the previous one, and the run happens either way.
    if (index >= 0 && index < int(kIterationChoices.size())) RadioGroupIteration = index;
    return BitBtn1Click();
}

void TMainSession::SetTargetText(int row, const std::string& text) {
    // The grid checks the text, and a refusal is shown as an error.
    if (auto error = Runs.Grid().SetTargetText(row, text)) prompts_.ShowMessage("Error", *error);
}

void TMainSession::Timer1Timer(const DateTimeParts& now) {
    StatusBar1.Panels[3] = StatusClockText(now);
}

void TMainSession::RunMaltDialog(TMaltBarleyForm& form) {
    // Without a malt dialog nothing is shown, and the caller goes on as if it had been closed.
    if (malt_) malt_->Execute(form);
}

} // namespace acremark

namespace acremark {

void TMainSession::SetCommonSeed(std::optional<uint32_t> seed) {
    settings_.SetCommonSeed(seed);
}

uint32_t TMainSession::SeedFromClock() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Microseconds since the epoch, keeping only their low 32 bits.
    return uint32_t(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

std::string TMainSession::ReportNote() const {
    const std::string note = CommonSeedNote();
    // Empty without a common seed, or for example "Runs drawn with seed 42, 1000 iterations".
    return note.empty() ? note : "Runs drawn with " + note;
}

std::string TMainSession::CommonSeedNote() const {
    const auto seed = CommonSeed();
    if (!seed) return {};
    return "seed " + std::to_string(*seed) + ", " + std::to_string(Iterations()) + " iterations";
}

} // namespace acremark
