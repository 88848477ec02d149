// acremark-cli session SCRIPT.jsonl [--out STATE.json]: a script of user actions applied to the
// main window's session, one JSON object per line, and the state it leaves printed as JSON.
// It serves behaviour tests (tests/cases) and anyone checking a behaviour by hand.
#include "app/cli_commands.h"
#include "app/cli_json.h"
#include "app/cli_reference.h"
#include "editor/main_session.h"
#include "editor/scripted_prompts.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <strings.h>

namespace acremark {

namespace {

// A line of the script that cannot be applied: the script itself is wrong.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The text an edit receives for a JSON value: numbers as typed, null as an empty edit.
std::string EditText(const QJsonValue& v) {
    // A missing or null value gives an empty text, which is how a cleared edit reads; strings pass
    // through unchanged.
    if (v.isNull() || v.isUndefined()) return {};
    if (v.isString()) return v.toString().toStdString();
    // Whole numbers print without a fraction, so 500.0 becomes "500" rather than a decimal form;
    // the 1e15 bound keeps the int64_t conversion exact. Any other number, such as 2.5, goes
    // through RoundTripDouble instead.
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(int64_t(d));
        return RoundTripDouble(d);
    }
    // Booleans become the words "True" and "False"; arrays and objects fall through to the error
    // below.
    if (v.isBool()) return v.toBool() ? "True" : "False";
    throw ScriptError("a text or a number was expected");
}

// Accepts only JSON numbers with no fractional part: 3 passes, while 2.5, "3" and true throw a
// ScriptError naming the value by `what`.
int Int(const QJsonValue& v, const char* what) {
    if (!v.isDouble() || v.toDouble() != std::floor(v.toDouble()))
        throw ScriptError(std::string(what) + " must be a whole number");
    return v.toInt();
}

// An absent key yields the caller's default. A present key must hold exactly "yes" or "no"; any
// other value, including a JSON boolean (whose toString is empty), throws.
bool YesNo(const QJsonObject& o, const char* key, bool byDefault) {
    if (!o.contains(key)) return byDefault;
    const QString a = o[key].toString();
    if (a == "yes") return true;
    if (a == "no") return false;
    throw ScriptError(std::string("\"") + key + "\" takes \"yes\" or \"no\"");
}

// Relative names resolve against the current working directory and lose "." and ".." parts, so
// "a/../b.crs" becomes the full path of "b.crs".
std::string AbsolutePath(const QJsonValue& v) {
    if (!v.isString()) throw ScriptError("a file name was expected");
    // As a file dialog returns it: a full path.
    return std::filesystem::absolute(v.toString().toStdString()).lexically_normal().string();
}

// The program's line breaks ("\r", "\r\n") as "\n".
QString Lines(const std::string& text) {
    // Walks the text once: a lone "\r" becomes "\n", and "\r\n" becomes a single "\n" because the
    // index skips the following "\n". So "a\r\nb" and "a\rb" both give "a\nb", and a lone "\n" is
    // copied as it is.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return Q(out);
}

// The malt barley dialog typed from the script's values, or closed at once.
class ScriptedMaltDialog : public MaltDialogRunner {
public:
    // Empty unless the "malt" action fills it for the length of one click, so a dialog opened at
    // any other time types nothing.
    QJsonObject values;
    void Execute(TMaltBarleyForm& form) override {
        for (auto it = values.begin(); it != values.end(); ++it) {
            // Keys are field names. The malt barley value goes to the spin box; other names are
            // matched against the dialog's edit tags below.
            const auto field = FieldIndexOf(it.key().toStdString());
            if (field == fMaltBarley) {
                auto d = ParseDouble(EditText(it.value()));
                // Text that does not parse as a number is skipped. A parsed value is clamped to
                // -1..101 and rounded, so 35.4 sets 35 and 150 sets 101.
                if (d) form.SetSpinValue(int(std::lround(std::clamp(*d, -1.0, 101.0))));
                continue;
            }
            // Each edit tag whose field matches gets the focus, the typed text and then a store,
            // as a user typing into that edit and moving on would. A name that matches no tag
            // changes nothing here.
            for (int tag = 1; tag <= 6; ++tag)
                if (field == TMaltBarleyForm::FieldOfTag(tag)) {
                    form.SetFocusTag(tag);
                    form.EditTextChanged(tag, EditText(it.value()));
                    form.StoreEdit(tag);
                }
        }
    }
};

class SessionDriver {
public:
    // The base-class members prompts_, settings_, welcome_ and malt_ are declared before session_,
    // so they already exist when the session receives references to them. Reference tables are
    // loaded before the malt runner is attached and the form is shown.
    explicit SessionDriver(std::shared_ptr<const TReferenceTables> tables)
        : session_(prompts_, settings_, welcome_, ProgramPath()) {
        session_.DataModuleCreate(std::move(tables));
        session_.SetMaltDialogRunner(&malt_);
        session_.FormShow();
    }

    // One action; then, with "Update results as I type" on, the live run it may call for.
    void Apply(const QJsonObject& action) {
        ApplyOne(action);
        if (!session_.Closed) session_.LiveRun();
    }
    QJsonObject State() const;

private:
    void ApplyOne(const QJsonObject& action);
    // With no QCoreApplication instance there is no program folder, and the bare name is used.
    static std::string ProgramPath() {
        // As the desktop program beside this one would name its default file.
        if (QCoreApplication::instance())
            return (QCoreApplication::applicationDirPath() + "/acremark").toStdString();
        return "acremark";
    }
    // Rejects anything that is not a whole number in 1..TCrops::kColumns before any cell is
    // touched.
    TCropFrame& Column(const QJsonValue& k) {
        const int c = Int(k, "the column");
        if (c < 1 || c > TCrops::kColumns) throw ScriptError("columns are numbered 1 to 32");
        return session_.Crops.Crop(c);
    }
    // The user clicks a column's control: it takes the focus when it can.
    bool Click(TCropFrame& f, int tag) { return session_.Crops.FocusCell(f.FieldID, tag); }
    // A null code means no choice in the box; anything else must be a whole number.
    std::optional<int> Code(const QJsonValue& v, const char* what) {
        if (v.isNull()) return std::nullopt;
        return Int(v, what);
    }
    // A non-array value reads as an empty array, so the isArray test catches it. The list must
    // have exactly `size` items, e.g. two for "crop".
    QJsonArray Pair(const QJsonObject& action, const char* key, int size) {
        const QJsonArray a = action[key].toArray();
        if (!action[key].isArray() || a.size() != size)
            throw ScriptError(std::string("\"") + key + "\" takes a list of " +
                              std::to_string(size));
        return a;
    }

    // These answer objects are handed to session_ by reference in the constructor and live as long
    // as the driver.
    ScriptedPrompts prompts_;
    MemorySettings settings_{false};
    AnsweredWelcome welcome_{false};
    ScriptedMaltDialog malt_;
    TMainSession session_;
};

// Each script line must carry exactly one of these keys; the keys in kModifiers only qualify it.
const char* const kActions[] = {"location",
                                "soil",
                                "scenario",
                                "copy_from",
                                "clear",
                                "description",
                                "header",
                                "add_field",
                                "crop",
                                "practice",
                                "coverage",
                                "crop_typeahead",
                                "practice_typeahead",
                                "coverage_typeahead",
                                "insurance",
                                "type",
                                "malt",
                                "focus",
                                "key",
                                "run",
                                "common_seed",
                                "live",
                                "undo",
                                "targets",
                                "save",
                                "open",
                                "start_file",
                                "close"};
const char* const kModifiers[] = {"answer", "copy", "leave", "save_as"};

// Validates the keys before anything happens. An unknown key, two action keys, or modifiers with
// no action all throw, even when the session has already closed.
void SessionDriver::ApplyOne(const QJsonObject& action) {
    QString name;
    for (auto it = action.begin(); it != action.end(); ++it) {
        const std::string key = it.key().toStdString();
        if (std::find_if(std::begin(kActions), std::end(kActions),
                         [&](const char* a) { return key == a; }) != std::end(kActions)) {
            if (!name.isEmpty()) throw ScriptError("one action per line");
            name = it.key();
        } else if (std::find_if(std::begin(kModifiers), std::end(kModifiers),
                                [&](const char* m) { return key == m; }) == std::end(kModifiers)) {
            throw ScriptError("unknown action \"" + key + "\"");
        }
    }
    if (name.isEmpty()) throw ScriptError("no action");
    if (session_.Closed) return; // the program has ended
    TMainSession& s = session_;
    // Answers are cleared before and after each action, so answers prepared for one line never
    // reach the next. A line that returns early is covered by the clear at the start of the
    // following line.
    prompts_.ClearAnswers();
    const QJsonValue v = action[name];

    // The three texts are township, range and meridian, as State reports them. Each edit is
    // changed and then exited in that order, so each exit sees the edit's new text.
    if (name == "location") {
        const QJsonArray a = Pair(action, "location", 3);
        // When the focused cell will not give up the focus, the whole action is abandoned, as a
        // click elsewhere would be.
        if (!s.Crops.LeaveFocus()) return;
        for (int i = 0; i < 3; ++i) {
            s.DBEdit1Change(i, EditText(a[i]));
            s.LocationEditExit(i);
        }
    } else if (name == "soil") {
        const int index = Int(v, "the soil zone");
        if (!s.Crops.LeaveFocus()) return;
        // A disabled soil box ignores the choice silently rather than raising an error.
        if (s.ComboBoxSoilType.Enabled) s.ComboBoxSoilTypeChange(index);
    } else if (name == "scenario") {
        const int q = Int(v, "the scenario");
        if (q < 1 || q > kScenarioCount) throw ScriptError("scenarios are numbered 1 to 8");
        // "copy" defaults to 0, and "answer" defaults to no. Both are queued as the single reply
        // to the prompt that changing the scenario may show.
        const int p = action.contains("copy") ? Int(action["copy"], "\"copy\"") : 0;
        prompts_.CopyAnswers = {{YesNo(action, "answer", false), p}};
        s.ComboBoxScenarioChange(q);
    } else if (name == "copy_from") {
        s.miScenario1Click(Int(v, "the scenario"));
    } else if (name == "clear") {
        s.miClearCurrentScenarioClick();
    } else if (name == "description") {
        if (!s.Crops.LeaveFocus()) return;
        s.EditScenarioDescriptionChange(EditText(v));
    } else if (name == "header") {
        TCropFrame& f = Column(v);
        // The reply to the header's question defaults to no when "answer" is absent.
        prompts_.YesNoAnswers = {YesNo(action, "answer", false)};
        s.HeaderControl1SectionClick(f.FieldID);
    } else if (name == "add_field") {
        s.AddAField1Click();
    } else if (name == "crop" || name == "practice" || name == "coverage") {
        const QJsonArray a = Pair(action, name.toUtf8().constData(), 2);
        TCropFrame& f = Column(a[0]);
        const auto code = Code(a[1], "the code");
        // Tag 3 is the crop box and tag 4 the practice box, the same mapping the typeahead branch
        // uses.
        const int tag = name == "crop" ? 3 : name == "practice" ? 4 : kTagCoverageLevel;
        if (!Click(f, tag)) return;
        if (name == "crop")
            f.DBLookupComboBoxCropClick(code);
        else if (name == "practice")
            f.DBLookupComboBoxSFIClick(code);
        else
            f.DBLookupComboBoxCIClick(code);
    } else if (name.endsWith("_typeahead")) {
        // The box takes the focus, the letters arrive one by one, and the choice settles when
        // the focus leaves the box (unless "leave" is false).
        const QJsonArray a = Pair(action, name.toUtf8().constData(), 2);
        TCropFrame& f = Column(a[0]);
        // Checked before the click, so a wrong script moves no focus.
        if (!a[1].isString()) throw ScriptError("\"" + name.toStdString() + "\" takes a text");
        const int tag = name.startsWith("crop")       ? 3
                        : name.startsWith("practice") ? 4
                                                      : kTagCoverageLevel;
        if (!Click(f, tag)) return;
        std::string typed;
        // Each prefix is sent in turn, so "Wh" gives LookupTypeAhead(tag, "W") and then
        // LookupTypeAhead(tag, "Wh"), as keys arriving one by one would.
        for (char ch : a[1].toString().toStdString()) {
            typed += ch;
            f.LookupTypeAhead(tag, typed);
        }
        if (!action.contains("leave") || action["leave"].toBool()) s.Crops.LeaveFocus();
    } else if (name == "insurance") {
        const QJsonArray a = Pair(action, "insurance", 2);
        TCropFrame& f = Column(a[0]);
        if (!a[1].isBool()) throw ScriptError("\"insurance\" takes true or false");
        if (!Click(f, kTagInsurance)) return;
        // Clicks only when the stored value differs, so asking for the value already stored leaves
        // the record untouched.
        if (f.Record().AsBoolean(fInsurance) != a[1].toBool()) f.DBCheckBoxCIClick(a[1].toBool());
    } else if (name == "type") {
        const QJsonArray a = Pair(action, "type", 3);
        TCropFrame& f = Column(a[0]);
        // The field must exist and be shown through an edit; lookup boxes and check boxes have
        // their own actions.
        const auto field = FieldIndexOf(a[1].toString().toStdString());
        if (!field) throw ScriptError("no field \"" + a[1].toString().toStdString() + "\"");
        const TFrameControl* c = FrameControlByField(*field);
        if (!c || c->Kind == ControlKind::Lookup || c->Kind == ControlKind::CheckBox)
            throw ScriptError("\"" + a[1].toString().toStdString() + "\" has no edit");
        // The text is converted before the click, so a bad value throws before the focus moves.
        const std::string text = EditText(a[2]);
        if (!Click(f, c->Tag)) return;
        // Entering a malt barley price opens its dialog, which leaves the focus elsewhere.
        if (s.Crops.Focus == TCellPos{f.FieldID, c->Tag}) f.EditTextChanged(c->Tag, text);
        if (!action.contains("leave") || action["leave"].toBool()) s.Crops.LeaveFocus();
    } else if (name == "malt") {
        const QJsonArray a = Pair(action, "malt", 2);
        TCropFrame& f = Column(a[0]);
        if (!a[1].isObject()) throw ScriptError("\"malt\" takes a column and the typed values");
        const QJsonObject values = a[1].toObject();
        for (auto it = values.begin(); it != values.end(); ++it) {
            const auto field = FieldIndexOf(it.key().toStdString());
            // Only the malt barley share and the two price ranges, fPriceLow..fPriceMost and
            // fPriceLow2..fPriceMost2, are accepted. Every key is checked before anything is
            // typed.
            if (!field || (*field != fMaltBarley && (*field < fPriceLow || *field > fPriceMost) &&
                           (*field < fPriceLow2 || *field > fPriceMost2)))
                throw ScriptError("the malt barley dialog has no \"" + it.key().toStdString() +
                                  "\"");
        }
        // When the focus is already on this cell, it leaves first, so that the click below enters
        // the cell afresh.
        if (s.Crops.Focus == TCellPos{f.FieldID, 9}) s.Crops.LeaveFocus();
        // The values are set only around this click; whatever dialog the click runs is typed from
        // them, and they are emptied right after.
        malt_.values = values;
        Click(f, 9);
        malt_.values = {};
    } else if (name == "focus") {
        const QJsonArray a = Pair(action, "focus", 2);
        TCropFrame& f = Column(a[0]);
        const int row = Int(a[1], "the row");
        // The row number is used directly as the tag that is clicked. A refused focus is ignored
        // here, since nothing follows the click.
        if (row < 1 || row > kRowCount) throw ScriptError("rows are numbered 1 to 38");
        Click(f, row);
    } else if (name == "key") {
        static const std::pair<const char*, NavKey> keys[] = {{"Enter", NavKey::Enter},
                                                              {"Down", NavKey::Down},
                                                              {"Up", NavKey::Up},
                                                              {"Left", NavKey::Left},
                                                              {"Right", NavKey::Right}};
        // Only these five names are accepted; a non-string value reads as empty text and throws.
        const std::string k = v.toString().toStdString();
        auto it = std::find_if(std::begin(keys), std::end(keys),
                               [&](const auto& p) { return k == p.first; });
        if (it == std::end(keys)) throw ScriptError("keys are Enter, Down, Up, Left and Right");
        s.FormKeyDown(it->second);
    } else if (name == "run") {
        const QJsonObject o = v.toObject();
        // The count is stored as its index in kIterationChoices, so with the choices 1000, 5000
        // and 10000, asking for 5000 stores 1.
        if (o.contains("iterations")) {
            const int n = Int(o["iterations"], "the iterations");
            auto it = std::find(kIterationChoices.begin(), kIterationChoices.end(), n);
            if (it == kIterationChoices.end())
                throw ScriptError("the iterations are 1000, 5000 or 10000");
            s.RadioGroupIteration = int(it - kIterationChoices.begin());
        }
        // The seed is reset on every run, so a "seed" given on one line applies to that run only.
        s.RunSeed.reset();
        if (o.contains("seed")) {
            // A missing or non-numeric seed reads as -1 and is rejected. The accepted range is the
            // full span of uint32_t, in whole numbers.
            const double seed = o["seed"].toDouble(-1);
            if (seed < 0 || seed > 4294967295.0 || seed != std::floor(seed))
                throw ScriptError("the seed is a number from 0 to 4294967295");
            s.RunSeed = uint32_t(seed);
        }
        s.BitBtn1Click();
    } else if (name == "common_seed") {
        // The option "Use the same random numbers for every scenario" with its seed; null off.
        if (v.isNull()) {
            s.SetCommonSeed(std::nullopt);
        } else {
            const double seed = v.toDouble(-1);
            if (!v.isDouble() || seed < 0 || seed > 4294967295.0 || seed != std::floor(seed))
                throw ScriptError("the common seed is a number from 0 to 4294967295, or null");
            s.SetCommonSeed(uint32_t(seed));
        }
    } else if (name == "live") {
        // "Update results as I type" switched on or off.
        if (!v.isBool()) throw ScriptError("\"live\" takes true or false");
        s.SetLiveUpdate(v.toBool());
    } else if (name == "undo") {
        // Ctrl+Z in the main window: the last change that ran live is taken back.
        s.UndoLive();
    } else if (name == "targets") {
        // The three texts go to tags 10, 11 and 12 in order, after the focus has left any cell.
        const QJsonArray a = Pair(action, "targets", 3);
        if (!s.Crops.LeaveFocus()) return;
        for (int i = 0; i < 3; ++i)
            s.SetTargetText(10 + i, EditText(a[i]));
    } else if (name == "start_file") {
        // The program started with this file named on its command line, as given.
        if (!v.isString()) throw ScriptError("a file name was expected");
        s.OpenAtStart(v.toString().toStdString());
    } else if (name == "save" || name == "open") {
        // A null name answers the file dialog with no file; a string answers it with its full
        // path.
        prompts_.FileNames = {v.isNull() ? std::optional<std::string>() : AbsolutePath(v)};
        if (name == "save")
            s.BitBtnSaveClick();
        else
            s.BitBtnOpenClick();
    } else if (name == "close") {
        // The reply to the save question is queued, along with the file name the save dialog would
        // return when "save_as" is given as a string.
        const QString a = v.toString();
        if (a != "yes" && a != "no" && a != "cancel")
            throw ScriptError("\"close\" takes \"yes\", \"no\" or \"cancel\"");
        prompts_.YesNoCancelAnswers = {a == "yes"  ? PromptAnswer::Yes
                                       : a == "no" ? PromptAnswer::No
                                                   : PromptAnswer::Cancel};
        const QJsonValue saveAs = action["save_as"];
        prompts_.FileNames = {saveAs.isString() ? std::optional(AbsolutePath(saveAs))
                                                : std::nullopt};
        s.FormCloseQuery();
    }
    prompts_.ClearAnswers();
}

// Writes every field of the record under its defined name, so each record in the state has the
// same keys.
QJsonObject Record(const FieldRecord& r) {
    QJsonObject o;
    for (int i = 0; i < kFieldCount; ++i)
        o[QString::fromUtf8(FieldDef(i).name.data(), qsizetype(FieldDef(i).name.size()))] =
            ToJson(r.Get(i));
    return o;
}

// Turns one per-scenario array into JSON, strings as text and anything else as int.
template <typename T> QJsonArray Eight(const std::array<T, kScenarioCount>& v) {
    QJsonArray a;
    for (const auto& x : v) {
        if constexpr (std::is_same_v<T, std::string>)
            a.append(Q(x));
        else
            a.append(int(x));
    }
    return a;
}

// Builds a snapshot of the session after the script. It reads only and changes nothing, so it can
// be called at any point.
QJsonObject SessionDriver::State() const {
    const TMainSession& s = session_;
    QJsonObject st;
    st["title"] = Q(s.Caption);
    st["scenario"] = s.CurrentScenario();
    st["file_name"] = Q(s.RiskData.FileName);
    st["panel_file_name"] = Q(s.PanelFileName);
    st["closed"] = s.Closed;
    st["location"] = QJsonObject{{"township", Q(s.LocationEdit[0])},
                                 {"range", Q(s.LocationEdit[1])},
                                 {"meridian", Q(s.LocationEdit[2])},
                                 {"code", int(s.dmRisk.LocationCode)}};
    st["soil_zone_index"] = Eight(s.dmRisk.SoilZoneIndex);
    st["risk_area_index"] = Eight(s.dmRisk.RiskAreaIndex);
    st["descriptions"] = Eight(s.dmRisk.ScenarioDescriptions);
    st["description"] = Q(s.EditScenarioDescription);
    st["soil_zone"] = s.ComboBoxSoilType.ItemIndex;
    st["risk_area"] = s.ComboBoxRiskArea.ItemIndex;
    st["soil_enabled"] = s.ComboBoxSoilType.Enabled;
    st["soil_color"] = CellColorName(s.ComboBoxSoilType.Color);
    st["soil_warning"] = s.SoilZoneWarning();
    QJsonArray crops, practices;
    for (const TCropRow* r : s.dmRisk.FilteredCrops())
        crops.append(r->Code);
    for (const TCodeRow* r : s.dmRisk.FilteredPractices())
        practices.append(r->Code);
    st["crop_list"] = crops;
    st["practice_list"] = practices;
    st["iterations"] = s.Iterations();

    QJsonArray columns;
    for (int k = 1; k <= s.Crops.Count(); ++k) {
        const TCropFrame& f = s.Crops.Crop(k);
        QJsonObject c;
        c["column"] = k;
        c["shown"] = f.Shown();
        c["enabled"] = f.Enabled;
        c["header"] = Q(f.Section.Text);
        c["image"] = SectionImageName(f.Section.Image);
        c["no_crop_field"] = f.NoCropField;
        // A hidden column reports a null record and has no "cells" entry; a shown column lists
        // only its visible controls.
        c["record"] = f.Shown() ? QJsonValue(Record(f.Record())) : QJsonValue();
        if (f.Shown()) {
            QJsonObject cells;
            for (const TFrameControl& ctl : FrameControls()) {
                if (!f.ControlVisible(ctl.Tag)) continue;
                const auto& n = FieldDef(ctl.Field).name;
                cells[QString::fromUtf8(n.data(), qsizetype(n.size()))] =
                    QJsonObject{{"text", Q(f.CellText(ctl.Tag))},
                                {"enabled", f.Control(ctl.Tag).Enabled},
                                {"color", CellColorName(f.DrawnColor(ctl.Tag))}};
            }
            c["cells"] = cells;
        }
        columns.append(c);
    }
    st["columns"] = columns;
    st["crop_count"] = s.Crops.CropCount;
    st["active_crop"] = s.Crops.ActiveCrop;

    QJsonArray store;
    for (const FieldRecord& r : s.dmRisk.cdsRisk)
        store.append(Record(r));
    st["store"] = store;

    QJsonArray messages;
    for (const PromptRecord& m : prompts_.Shown)
        messages.append(QJsonObject{{"caption", Lines(m.caption)}, {"text", Lines(m.text)}});
    st["messages"] = messages;

    st["focus"] = s.Crops.Focus ? QJsonValue(QJsonObject{{"column", s.Crops.Focus->Column},
                                                         {"row", s.Crops.Focus->Tag % 100}})
                                : QJsonValue();
    st["active_row"] = s.Crops.ActiveRow;

    QJsonObject grid;
    // Column 0 starts one set of rows earlier, at ChanceBelowZero, while the scenario columns
    // start at CMMean. Both end at MarginAtChance, with rows keyed by number.
    for (int col = 0; col <= kScenarioCount; ++col) {
        QJsonObject rows;
        for (int row = Row(col == 0 ? GridRow::ChanceBelowZero : GridRow::CMMean);
             row <= Row(GridRow::MarginAtChance); ++row)
            rows[QString::number(row)] = Q(s.Runs.Grid().Cell(col, row));
        grid[QString::number(col)] = rows;
    }
    st["grid"] = grid;
    QJsonArray status;
    for (const auto& p : s.StatusBar1.Panels)
        status.append(Q(p));
    st["status"] = status;
    st["common_seed"] = s.CommonSeed() ? QJsonValue(qint64(*s.CommonSeed())) : QJsonValue();
    // Results that follow the edits: the option, the runs it made, the scenarios whose last
    // live run was refused (with the refusal), and each figure's change since the last
    // explicit Run as the grid writes it under the figure.
    QJsonObject notCurrent, changes;
    for (int sc = 1; sc <= kScenarioCount; ++sc) {
        // Only scenarios whose last live run was refused appear, each with its refusal text.
        if (const auto& r = s.Runs.Grid().NotCurrent(sc)) notCurrent[QString::number(sc)] = Q(*r);
        QJsonObject rows;
        for (int row = Row(GridRow::CMMean); row <= Row(GridRow::MarginAtChance); ++row)
            if (auto c = s.Runs.Grid().ChangeSinceRun(sc, GridRow(row)))
                rows[QString::number(row)] =
                    QJsonObject{{"text", Q(TComparisonGrid::ChangeText(GridRow(row), c->delta,
                                                                       s.Runs.Grid().separators))},
                                {"better", c->better}};
        // A scenario with no changed figure is left out of "changes" entirely.
        if (!rows.isEmpty()) changes[QString::number(sc)] = rows;
    }
    st["live"] = QJsonObject{{"on", s.LiveUpdate()},
                             {"runs", s.LiveRunCount},
                             {"not_current", notCurrent},
                             {"changes", changes},
                             {"can_undo", s.CanUndoLive()}};
    return st;
}

// Takes exactly one argument, the script file; anything else prints the usage as an error.
int CmdSession(CliContext& ctx) {
    if (ctx.args.size() != 1)
        throw CliError("Usage: acremark-cli session SCRIPT.jsonl [--out STATE.json]");
    const QByteArray script = ReadWholeFile(ctx.args[0]);
    SessionDriver driver(LoadReferenceTables(ctx.dataOption));
    const QList<QByteArray> lines = script.split('\n');
    // Blank lines and lines starting with '#' are skipped. Line numbers in messages count from 1
    // over every line, so an error on the third line of s.jsonl reads "s.jsonl:3: …".
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        const std::string where = ctx.args[0].toStdString() + ":" + std::to_string(i + 1) + ": ";
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            throw CliError(where + "not a JSON object" +
                           (error.error != QJsonParseError::NoError
                                ? " (" + error.errorString().toStdString() + ")"
                                : std::string()));
        // Only ScriptError is given the file and line prefix; any other exception passes through
        // unchanged.
        try {
            driver.Apply(doc.object());
        } catch (const ScriptError& e) {
            throw CliError(where + e.what());
        }
    }
    // The state is taken once, after the last line. With --out it overwrites the file in compact
    // form followed by a newline; without it the state is printed.
    const QJsonObject state = driver.State();
    if (ctx.parser.isSet("out")) {
        QFile out(ctx.parser.value("out"));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(QJsonDocument(state).toJson(QJsonDocument::Compact) + "\n") < 0)
            throw CliError("Cannot write " + ctx.parser.value("out").toStdString() + ": " +
                           out.errorString().toStdString());
        return 0;
    }
    PrintJson(ctx.out, state);
    return 0;
}

// Registers the command under the name "session" at static initialisation, with the "data" and
// "out" options.
const CliCommand reg("session",
                     "session SCRIPT.jsonl [--out STATE.json]\n"
                     "                             user actions applied to the main window's "
                     "session; its state as JSON",
                     CmdSession, {"data", "out"});

} // namespace

} // namespace acremark
