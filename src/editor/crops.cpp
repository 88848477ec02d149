/*
 * Keeps the 32 field columns of the main window in step with the risk store. LoadDataSet copies
 * the chosen scenario's records into each column's working copy (ClientDataSet1) and sets
 * enabling, colours and header sections from them, and SaveDataSet writes the shown columns back
 * and deletes the hidden ones. Header clicks add fields from the left or clear a column and those
 * to its right. Focus holds the one cell being edited, and every move goes through FocusCell,
 * which first has the cell being left store its typed text.
 */
#include "editor/crops.h"

#include "editor/prompts.h"

namespace acremark {

TCrops::TCrops(TdmRisk& dm, Prompts& prompts, TCropsHost& host)
    : MaltBarleyForm(prompts), dm_(dm), prompts_(prompts), host_(host) {}

// DataLoading stays on while the frame is built, so its value handlers ignore the set-up. The
// number passed is Count() + 1, so the first column built gets 1.
void TCrops::AddCrop() {
    DataLoading = true;
    frames_.push_back(std::make_unique<TCropFrame>(*this, Count() + 1));
    DataLoading = false;
}

TCropFrame* TCrops::CropByID(int theID) {
    // theID counts from 0, so 0 finds the column numbered 1; an unknown ID gives nullptr.
    for (auto& f : frames_)
        if (f->FieldID == theID + 1) return f.get();
    return nullptr;
}

void TCrops::DeleteCrop(int Index) {
    if (Index < 0 || Index >= Count()) return;
    // The focus is dropped before the erase frees the frame it points into.
    if (Focus && Focus->Column == frames_[size_t(Index)]->FieldID) Focus.reset();
    frames_.erase(frames_.begin() + Index);
    CountCrops();
}

void TCrops::Build() {
    // Only the missing columns are added, so a second call adds nothing.
    while (Count() < kColumns)
        AddCrop();
}

void TCrops::CountCrops() {
    CropCount = 0;
    for (const auto& f : frames_)
        CropCount += f->Shown() ? 1 : 0;
}

void TCrops::SetActiveRow(int newRow) {
    ActiveRow = newRow;
}

void TCrops::LoadDataSet(int sNo) {
    DataLoading = true;
    ScenarioNo = sNo;
    // The whole working copy is replaced, so unsaved edits in the columns are lost unless
    // SaveDataSet ran first.
    for (auto& fp : frames_) {
        TCropFrame& f = *fp;
        const int i = f.FieldID;
        f.ResetTexts();
        f.ClientDataSet1.reset();
        if (const FieldRecord* r = dm_.cdsRisk.Locate(sNo, i)) f.ClientDataSet1 = *r;
        // Taken from Shown after the working copy is replaced, so it follows whether the store
        // held a record for this column.
        f.NoCropField = !f.Shown();
        if (f.Shown()) {
            // The insurance flag enables the coverage controls and B4, and only the two coverage
            // edits are recoloured white or grey to match.
            const bool on = f.Record().AsBoolean(fInsurance);
            for (int tag : {kTagCoverageLevel, kTagCoverageAdjustment, kTagB4})
                f.Control(tag).Enabled = on;
            for (int tag : {kTagCoverageLevel, kTagCoverageAdjustment})
                f.Control(tag).Color = on ? CellColor::White : CellColor::Grey;
            f.Control(kTagSPE).Enabled = false;
            f.Section = {"Field # " + std::to_string(i), SectionImage::Field};
            f.UpdateSection();
            // These are the price edits: lime for a malt barley crop, aqua otherwise.
            for (int tag : {9, 10, 11})
                f.Control(tag).Color =
                    f.Crop() == kMaltBarleyCrop ? CellColor::Lime : CellColor::Aqua;
        } else {
            f.Section = {"Add field #" + std::to_string(i), SectionImage::Add};
            f.UpdateSection();
        }
    }
    // The loop above rewrote every section, so the focus image is set again here, and a focus the
    // reloaded column can no longer take is dropped.
    if (Focus) {
        if (Crop(Focus->Column).CanFocus(Focus->Tag))
            Crop(Focus->Column).Section.Image = SectionImage::Focus;
        else
            Focus.reset();
    }
    CountCrops();
    DataLoading = false;
}

void TCrops::SaveDataSet() {
    // ScenarioNo is 0 before the first load, when the columns hold nothing that belongs to a
    // scenario.
    if (ScenarioNo == 0) return;
    for (auto& fp : frames_) {
        const TCropFrame& f = *fp;
        const int i = f.FieldID;
        if (f.Shown()) {
            FieldRecord stored;
            // An existing record keeps its fields below fDescription; only fDescription up to the
            // last field is taken from the column.
            if (const FieldRecord* r = dm_.cdsRisk.Locate(ScenarioNo, i)) {
                stored = *r;
            } else {
                stored.Set(fScenarioID, int64_t(ScenarioNo));
                stored.Set(fFieldID, int64_t(i));
            }
            for (int k = fDescription; k < kFieldCount; ++k)
                stored.Set(k, f.Record().Get(k));
            dm_.cdsRisk.Post(stored);
        } else {
            dm_.cdsRisk.Delete(ScenarioNo, i);
        }
    }
}

std::vector<std::optional<FieldRecord>> TCrops::Records() const {
    std::vector<std::optional<FieldRecord>> out;
    out.reserve(frames_.size());
    for (const auto& f : frames_)
        out.push_back(f->ClientDataSet1);
    return out;
}

void TCrops::RestoreRecords(const std::vector<std::optional<FieldRecord>>& records) {
    // Without a loaded scenario there are no store keys to give the records.
    if (ScenarioNo == 0) return;
    for (size_t i = 0; i < frames_.size() && i < records.size(); ++i) {
        const int id = frames_[i]->FieldID;
        if (records[i]) {
            // The keys are rewritten so that each copy lands in the current scenario and in the
            // column at its position. Entries beyond the shorter of the two lists are ignored.
            FieldRecord r = *records[i];
            r.Set(fScenarioID, int64_t(ScenarioNo));
            r.Set(fFieldID, int64_t(id));
            dm_.cdsRisk.Post(r);
        } else {
            dm_.cdsRisk.Delete(ScenarioNo, id);
        }
    }
    // Reloading brings the columns, their enabling and the focus in line with what was just
    // posted.
    LoadDataSet(ScenarioNo);
}

bool TCrops::EditPending() const {
    for (const auto& f : frames_) {
        // Hidden columns are skipped, so leftover control state in an empty column is not counted.
        if (!f->Shown()) continue;
        for (const TFrameControl& c : FrameControls()) {
            const TControlState& st = f->Control(c.Tag);
            if (st.Typed || st.Picked) return true;
        }
    }
    return false;
}

void TCrops::AddField(TCropFrame& f) {
    FieldRecord r;
    // The scenario comes from the host, not from ScenarioNo.
    r.Set(fScenarioID, int64_t(host_.CurrentScenario()));
    r.Set(fFieldID, int64_t(f.FieldID));
    // Insurance and SPE start off, so the coverage edits and the SPE box start disabled to match.
    r.Set(fInsurance, false);
    r.Set(fSPE, false);
    f.ClientDataSet1 = r; // posted at once, and editable like a loaded record
    f.ResetTexts();
    f.Section = {"Field # " + std::to_string(f.FieldID), SectionImage::Field};
    for (int tag : {kTagSPE, kTagCoverageLevel, kTagCoverageAdjustment})
        f.Control(tag).Enabled = false;
    for (int tag : {kTagCoverageLevel, kTagCoverageAdjustment, kTagB4})
        f.Control(tag).Color = CellColor::Grey;
    // A new field has no crop: one price column, whatever the column showed before.
    f.UpdateSection();
    for (int tag : {9, 10, 11})
        f.Control(tag).Color = CellColor::Aqua;
}

void TCrops::HeaderControl1SectionClick(int k) {
    // k counts from 1, and a k outside the columns does nothing.
    if (k < 1 || k > Count()) return;
    if (!Crop(k).Shown()) {
        // Fields fill the columns from the left without gaps.
        for (int i = 1; i <= k; ++i)
            if (!Crop(i).Shown()) AddField(Crop(i));
    } else if (prompts_.AskYesNo(kConfirmCaption, kDeleteFieldsQuestion)) {
        // Only shown columns from k to the last one are cleared, and a focus in any of them is
        // dropped so it cannot point at a removed field.
        for (int i = k; i <= Count(); ++i) {
            TCropFrame& f = Crop(i);
            if (!f.Shown()) continue;
            f.ClientDataSet1.reset();
            f.ResetTexts();
            f.NoCropField = true;
            f.MaltLayout = false;
            f.Section = {"Add field", SectionImage::Removed};
            if (Focus && Focus->Column == i) Focus.reset();
        }
    }
    // Runs on every path, the declined question included.
    CountCrops();
}

void TCrops::AddAField1Click() {
    // Nothing happens when all 32 columns already hold a field.
    for (int i = 1; i <= Count(); ++i)
        if (!Crop(i).Shown()) {
            HeaderControl1SectionClick(i);
            return;
        }
}

void TCrops::FrameExit(int column) {
    if (column >= 1 && column <= Count() && Crop(column).Shown())
        Crop(column).Section.Image = SectionImage::Field;
}

bool TCrops::FocusCell(int column, int tag) {
    if (column < 1 || column > Count()) return false;
    TCropFrame& f = Crop(column);
    if (!f.CanFocus(tag)) return false;
    const TCellPos target{column, tag};
    // Focusing the cell that already has the focus stores nothing and succeeds.
    if (Focus && *Focus == target) return true;
    if (Focus) {
        const TCellPos left = *Focus;
        // A refused text keeps the focus where it is and fails the move.
        if (!Crop(left.Column).StoreEdit(left.Tag)) return false;
        // A list choice settled on leaving may have moved the focus itself (the malt barley
        // dialog ends on the insurance box); that move stands.
        if (Focus != left) return Focus == target;
        // The old column's focus image is cleared only when the focus leaves that column.
        if (Focus->Column != column) FrameExit(Focus->Column);
    }
    Focus = target;
    f.Section.Image = SectionImage::Focus;
    ActiveCrop = f.FieldID;
    // The row is the tag's last two digits: a tag of 112 gives row 12.
    SetActiveRow(tag % 100);
    // For a malt barley column this opens the dialog and then calls FocusCell again for the
    // insurance box, while Focus already holds this price cell.
    if (IsPriceTag(tag)) PriceCellEnter(f, true);
    return true;
}

bool TCrops::LeaveFocus() {
    if (!Focus) return true;
    // When the edit refuses its text, the focus stays and the caller must not go on.
    if (!Crop(Focus->Column).StoreEdit(Focus->Tag)) return false;
    FrameExit(Focus->Column);
    Focus.reset();
    return true;
}

void TCrops::PriceCellEnter(TCropFrame& f, bool) {
    if (!f.Shown()) return;
    // A price edit outside malt barley just returns to aqua.
    if (f.Crop() != kMaltBarleyCrop) {
        for (int tag : {9, 10, 11})
            f.Control(tag).Color = CellColor::Aqua;
        return;
    }
    for (int tag : {9, 10, 11})
        f.Control(tag).Color = CellColor::Lime;
    MaltBarleyForm.FormShow(f.Record());
    host_.RunMaltDialog(MaltBarleyForm);
    // A refused text is dropped by the first attempt, so the second one closes.
    if (!MaltBarleyForm.FormClose()) MaltBarleyForm.FormClose();
    // Focus already holds the price cell, so this stores that edit and then moves to the insurance
    // box.
    FocusCell(f.FieldID, kTagInsurance);
}

bool TCrops::FormKeyDown(NavKey key) {
    if (key == NavKey::Left || key == NavKey::Right) {
        // ActiveRow is -1 until some cell has had the focus, so there is no row to keep.
        if (ActiveRow < 1) return true;
        std::vector<int> shown;
        for (const auto& f : frames_)
            if (f->Shown()) shown.push_back(f->FieldID);
        if (shown.empty()) return true;
        // Without a focus the move starts from the last focused column.
        const int current = Focus ? Focus->Column : ActiveCrop;
        int next = 0;
        if (key == NavKey::Right) {
            // Moving right past the last shown column wraps to the first. With columns 1, 2 and 5
            // shown and 5 current, Right finds nothing above 5 and goes to 1.
            next = shown.front();
            for (int c : shown)
                if (c > current) {
                    next = c;
                    break;
                }
        } else {
            // Moving left past the first shown column wraps to the last shown one.
            next = shown.back();
            for (auto it = shown.rbegin(); it != shown.rend(); ++it)
                if (*it < current) {
                    next = *it;
                    break;
                }
        }
        // ActiveRow is passed as the tag, so the move fails and the focus stays when that control
        // cannot take the focus.
        FocusCell(next, ActiveRow);
        return true;
    }
    if (!Focus) return true;
    const int column = Focus->Column, tag = Focus->Tag;
    TCropFrame& f = Crop(column);
    const int row = tag % 100;
    const auto& order = FrameControls();
    size_t at = 0;
    // A tag missing from FrameControls leaves at equal to the size, so Up searches from the last
    // control and Down finds nothing.
    while (at < order.size() && order[at].Tag != tag)
        ++at;
    if (key == NavKey::Up) {
        // Up on the first row wraps to the last row of the same column.
        if (row == 1) {
            FocusCell(column, kRowCount);
            return true;
        }
        // The nearest earlier control that can take the focus wins, and none leaves the focus
        // unchanged.
        for (size_t i = at; i-- > 0;)
            if (f.CanFocus(order[i].Tag)) {
                FocusCell(column, order[i].Tag);
                break;
            }
        return true;
    }
    // Enter and Down
    if (row == kRowCount) {
        FocusCell(column, 1);
        return true;
    }
    for (size_t i = at + 1; i < order.size(); ++i)
        if (f.CanFocus(order[i].Tag)) {
            FocusCell(column, order[i].Tag);
            break;
        }
    return true;
}

void TCrops::SetColumnsEnabled(bool enabled) {
    for (auto& f : frames_)
        f->Enabled = enabled;
    if (Focus && !Crop(Focus->Column).CanFocus(Focus->Tag)) {
        // When the edit refuses its text, the focus is dropped anyway and that text is not stored.
        if (!LeaveFocus()) Focus.reset();
    }
}

int TCrops::RunFieldCount() const {
    int n = 0;
    // Counting stops at the first hidden column: with columns 1, 2 and 4 shown the count is 2.
    while (n < Count() && Crop(n + 1).Shown())
        ++n;
    return n;
}

} // namespace acremark
