#pragma once
// The largest farm the window offers, as field records of scenario 1: 32 insured fields, two of
// them malt barley, on the carried tables' crops for township 1, range 1, meridian 4 (risk area
// 4). Shared by the run and live what-if benchmarks.

#include "data/field_record.h"
#include "data/reference_tables.h"

#include <vector>

namespace acremark {

inline std::vector<FieldRecord> LargestFarm(const TReferenceTables& ref) {
    const int crops[] = {2, 9, 10, 13, 15, 19, 20, 22, 26, 28, 31, 32, 33, 34, 36, 37};
    std::vector<FieldRecord> fields;
    for (int f = 1; f <= 32; ++f) {
        FieldRecord r;
        const int crop = f == 5 || f == 21 ? 3 : crops[(f - 1) % 16];
        const int sfi = f % 7 == 0 ? 3 : 1 + f % 2;
        r.Set(fScenarioID, int64_t(1));
        r.Set(fFieldID, int64_t(f));
        r.Set(fCrop, int64_t(crop));
        r.Set(fSFI, int64_t(sfi));
        r.Set(fAcres, 80.0 + 10 * f);
        r.Set(fYieldLow, 10.0);
        r.Set(fYieldMost, 40.0);
        r.Set(fYieldHigh, 70.0);
        r.Set(fPriceLow, 5.0);
        r.Set(fPriceMost, 8.0);
        r.Set(fPriceHigh, 12.0);
        if (crop == 3) {
            r.Set(fPriceLow2, 4.0);
            r.Set(fPriceMost2, 6.0);
            r.Set(fPriceHigh2, 7.0);
            r.Set(fMaltBarley, f == 5 ? 35.0 : 70.0);
        }
        r.Set(fInsurance, true);
        r.Set(fCoverageLevel, int64_t(3));
        auto rates = ref.cdsCIRates.Find(InsuranceCropCode(crop, sfi), 401001);
        r.Set(fCoverageAdjustment, rates && rates->NormalYield ? *rates->NormalYield : 35.0);
        r.Set(fB, 180.0);
        r.Set(fB4, 12.0);
        r.Set(fC, 45.0);
        r.Set(fC2, f % 4 == 0 ? 30.0 : 0.0);
        fields.push_back(r);
    }
    return fields;
}

} // namespace acremark
