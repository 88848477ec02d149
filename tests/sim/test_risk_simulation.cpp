/*
 * Tests for the risk simulation engine, run against a recording progress display and a clock the
 * test sets by hand. Each test seeds the shared generator, calls Setup, sets triangles and
 * correlation targets, and then calls CalcInput, calcStat or CalcY. It then compares the samples,
 * statistics and scenario curves with values worked out independently. The progress tests step the
 * clock and the done fraction, and check what is repainted and how the phase shares learn from
 * measured phase lengths. Because the generator and the split switch are global, tests reseed
 * before every draw and restore the switch afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/parallel.h"
#include "sim/random.h"
#include "sim/risk_simulation.h"

namespace acremark {
namespace {

// Records what the engine shows: every repaint with the percentage and panel 1's text.
class Recorder : public TProgressDisplay {
public:
    int Percent() const override { return percent; }
    void SetPercent(int p) override { percent = p; }
    // Only panel 1 is kept, so texts sent to any other panel leave no trace in the recorded
    // repaints.
    void SetPanelText(int panel, const std::string& text) override {
        if (panel == 1) panelText = text;
    }
    // Each repaint is stored as a snapshot of the current percent and panel text, so tests can
    // count repaints and check what each one showed.
    void Repaint() override { repaints.push_back({percent, panelText}); }

    struct Shown {
        int percent;
        std::string panel;
    };
    int percent = 0;
    std::string panelText;
    std::vector<Shown> repaints;
};

// A simulation on a recorder and a clock the test moves by hand.
class Simulation : public ::testing::Test {
protected:
    // The engine's clock is swapped for one that reads the fixture's now through this, so later
    // changes to now are seen by every tick and time measurement.
    Simulation() {
        sim.TickCount = [this] { return now; };
    }

    // Setup with triangles given as {low, likely, high} per variable, seeded.
    void SetUp(const std::vector<std::array<double, 3>>& triangles, int n,
               std::uint32_t seed = 2024) {
        // The seed is set before Setup, so the draws of the next CalcInput follow from it alone,
        // and two runs with the same seed can be compared bit for bit.
        SetRandSeed(seed);
        // The third argument sets the rows of Y; the first test checks this with 3.
        sim.Setup(static_cast<int>(triangles.size()), n, 5);
        for (std::size_t i = 0; i < triangles.size(); ++i)
            sim.getTriangle(static_cast<int>(i))
                .SetValue(triangles[i][0], triangles[i][1], triangles[i][2]);
    }

    // The probability a sample has under its variable's triangle.
    double Probability(int variable, double x) {
        // Variables are numbered from 1 in the sample rows but from 0 in the triangle list, hence
        // the shift.
        const TTriangle& t = sim.getTriangle(variable - 1);
        // The triangle's distribution function is quadratic on each side of the likely value, with
        // TempLow and TempHigh as the denominators of the two pieces.
        if (x < t.likely) return (x - t.low) * (x - t.low) / t.TempLow();
        return 1.0 - (t.high - x) * (t.high - x) / t.TempHigh();
    }

    // The clock starts at a nonzero tick, so the progress test can check times measured from the
    // tick Setup records.
    std::uint32_t now = 5000;
    Recorder display;
    // The display is declared before the simulation, so it already exists when its address is
    // handed to the constructor. The tests use scenario slots 1 to 8 and expect 9 to be out of
    // range.
    TRiskSimulation sim{8, &display};
};

TEST_F(Simulation, SetupPreparesAFreshRun) {
    SetUp({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, 10);
    sim.setCorrelation(1, 2, 0.5);
    sim.CalcInput();
    sim.ScenarioNo = 4;
    sim.CMMean[2] = 11.0;

    sim.Setup(4, 20, 3);
    EXPECT_EQ(sim.Count, 4);
    EXPECT_EQ(sim.N, 20);
    ASSERT_EQ(sim.List.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const TTriangle& t = sim.getTriangle(i);
        EXPECT_EQ(t.id, i + 1);
        EXPECT_EQ(t.Parent(), &sim);
        EXPECT_EQ(t.low + t.likely + t.high + t.mean + t.vars, 0.0);
    }
    // Items and getTriangle are expected to return the same object, and both take indices from 0.
    EXPECT_EQ(&sim.Items(2), &sim.getTriangle(2));
    EXPECT_THROW(sim.getTriangle(4), std::out_of_range);
    EXPECT_EQ(sim.X.Rows(), 4);
    EXPECT_EQ(sim.X.Cols(), 20);
    EXPECT_EQ(sim.Y.Rows(), 3);
    EXPECT_EQ(sim.YMean.size(), 4u);
    EXPECT_EQ(sim.XMean.size(), 5u);
    for (int i = 1; i <= 4; ++i) {
        for (int j = 1; j <= 4; ++j) {
            // Both correlation matrices are reset to the identity and the factor to zero, with
            // every index from 1.
            EXPECT_EQ(sim.XR0[i][j], i == j ? 1.0 : 0.0);
            EXPECT_EQ(sim.XR[i][j], i == j ? 1.0 : 0.0);
            EXPECT_EQ(sim.L2[i][j], 0.0);
        }
        // Rows of X are checked from index 0, so each row holds N + 1 values and the unused slot 0
        // must be zeroed too.
        for (int j = 0; j <= 20; ++j)
            EXPECT_EQ(sim.X[i][j], 0.0);
    }
    // The result store and the scenario survive; setup counts as done at once.
    EXPECT_EQ(sim.CMMean[2], 11.0);
    EXPECT_EQ(sim.ScenarioNo, 4);
    // After Setup the phase index stands at 2 and the done fraction equals phase 1's share, so
    // setup counts as the first finished phase.
    EXPECT_EQ(sim.SmartIndex, 2);
    EXPECT_DOUBLE_EQ(sim.PercentDone, sim.SmartShare[1]);
    EXPECT_THROW(sim.Setup(-1, 10, 5), std::invalid_argument);
}

// Targets outside [-1, 1] are clamped and written to both symmetric entries. A diagonal entry is
// stored as given, and indices outside 1..count throw.
TEST_F(Simulation, SetCorrelationClampsAndMirrors) {
    SetUp({{0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}}, 10);
    sim.setCorrelation(3, 5, 1.7);
    sim.setCorrelation(1, 4, -3.0);
    sim.setCorrelation(2, 2, 0.49);
    sim.setCorrelation(6, 1, 0.25);
    EXPECT_EQ(sim.XR0[3][5], 1.0);
    EXPECT_EQ(sim.XR0[5][3], 1.0);
    EXPECT_EQ(sim.XR0[1][4], -1.0);
    EXPECT_EQ(sim.XR0[4][1], -1.0);
    EXPECT_EQ(sim.XR0[2][2], 0.49);
    EXPECT_EQ(sim.XR0[1][6], 0.25);
    EXPECT_EQ(sim.XR0[6][1], 0.25);
    EXPECT_THROW(sim.setCorrelation(0, 1, 0.5), std::out_of_range);
    EXPECT_THROW(sim.setCorrelation(1, 7, 0.5), std::out_of_range);
}

// Every sample is its triangle's value at CumNormal of the factor times the deviates, and the
// deviates are drawn variable after variable, all iterations of one before the next.
TEST_F(Simulation, SamplesAreTheCorrelatedDeviatesThroughEachTriangle) {
    // 250 iterations leave a partial tile at the end, so the tiled sampler has to handle the
    // remainder.
    const int n = 250; // not a whole number of tiles
    SetUp({{10, 20, 40}, {0, 1, 2}, {5, 5, 9}, {-3, 0, 0}, {1, 2, 8}, {2, 3, 4}}, n, 77);
    sim.setCorrelation(1, 2, 0.6);
    sim.setCorrelation(1, 3, -0.3);
    sim.setCorrelation(2, 3, 0.2);
    sim.setCorrelation(4, 5, 0.9);
    sim.setCorrelation(5, 6, 1.0);
    sim.setCorrelation(4, 6, 0.9);
    sim.CalcInput();

    SetRandSeed(77);
    std::vector<double> deviates(static_cast<std::size_t>(6 * n));
    // The reference deviates come from one stream: all n for variable 1, then all n for variable
    // 2, and so on. deviate(i, j) indexes that order.
    RandNormalFill(deviates.data(), 6 * n);
    auto deviate = [&](int i, int j) { return deviates[(i - 1) * n + (j - 1)]; };
    // Each block of three variables gets its own lower-triangular factor. A sample is therefore
    // the sum over the earlier variables of the block only, and a target across blocks plays no
    // part.
    for (int block : {1, 4}) {
        for (int k = block; k < block + 3; ++k) {
            for (int j = 1; j <= n; ++j) {
                double z = 0.0;
                for (int l = block; l <= k; ++l)
                    z += sim.L2[k][l] * deviate(l, j);
                // The correlated score goes through CumNormal to a probability and then through
                // the triangle's quantile, and the test expects the result exactly.
                const double want = sim.getTriangle(k - 1).Quantile(CumNormal(z));
                ASSERT_EQ(sim.X[k][j], want) << "variable " << k << " iteration " << j;
            }
        }
    }
    // The factor the samples used is that of the targets.
    EXPECT_NEAR(sim.L2[2][1], 0.6, 1e-15);
    // Row 6 of the factor dotted with row 5 must give the target correlation of 1 between
    // variables 5 and 6.
    EXPECT_NEAR(sim.L2[6][4] * sim.L2[5][4] + sim.L2[6][5] * sim.L2[5][5], 1.0, 1e-12);
}

TEST_F(Simulation, IndependentVariablesFollowTheirTriangles) {
    const int n = 10000;
    SetUp({{10, 20, 40}, {100, 180, 200}, {3, 3, 3}, {1, 2, 3}}, n, 99);
    // Variables 1 and 3 lie in different blocks: a target between them is never used.
    sim.setCorrelation(1, 3, 0.9);
    sim.CalcInput();
    for (int i : {1, 2, 4}) {
        const TTriangle& t = sim.getTriangle(i - 1);
        // The mean is allowed four standard errors; with n = 10000 that is 0.04 standard
        // deviations.
        EXPECT_NEAR(sim.XMean[i], t.mean, 4 * t.stdev / std::sqrt(n)) << i;
        EXPECT_NEAR(sim.XSD[i], t.stdev, 0.03 * t.stdev) << i;
        EXPECT_GE(sim.XMin[i], t.low);
        EXPECT_LE(sim.XMax[i], t.high);
        const int below = static_cast<int>(
            std::count_if(sim.X[i] + 1, sim.X[i] + n + 1, [&](double x) { return x < t.likely; }));
        // Cp is treated as the probability of falling below the likely value, so the fraction of
        // samples below it should be close.
        EXPECT_NEAR(static_cast<double>(below) / n, t.Cp(), 0.02) << i;
    }
    EXPECT_EQ(sim.XMin[3], 3.0);
    EXPECT_EQ(sim.XMax[3], 3.0);
    // Variable 3 is constant, and a constant variable correlates 0 (see the known-columns test),
    // so this holds to rounding whatever the 0.9 target.
    EXPECT_NEAR(sim.XR[1][3], 0.0, 1e-9);
    EXPECT_NEAR(sim.XR[1][2], 0.0, 0.04);
    EXPECT_NEAR(sim.XR[2][4], 0.0, 0.04);
}

// With only two variables the target is not applied, and the samples come out uncorrelated even at
// a target of 1.
TEST_F(Simulation, TwoVariablesAreIndependentWhateverTheirTarget) {
    SetUp({{0, 1, 2}, {0, 1, 2}}, 5000, 7);
    sim.setCorrelation(1, 2, 1.0);
    sim.CalcInput();
    EXPECT_NEAR(sim.XR[1][2], 0.0, 0.05);
}

TEST_F(Simulation, CorrelationOneGivesTheSameProbabilityAndLaterFieldsKeepTheirSpread) {
    // Two fields of one crop (price correlation 1), then a third crop correlated 0.5 with it.
    const int n = 10000;
    SetUp({{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {4, 6, 9}, {8, 9, 14}, {2, 5, 6}}, n, 31);
    for (int block : {1, 4}) {
        sim.setCorrelation(block, block + 1, 1.0);
        sim.setCorrelation(block, block + 2, 0.5);
        sim.setCorrelation(block + 1, block + 2, 0.5);
    }
    sim.CalcInput();
    for (int j = 1; j <= n; ++j) {
        // With correlation 1 and identical triangles the samples are equal bit for bit. With
        // different triangles (variables 4 and 5) it is their probabilities that agree.
        ASSERT_EQ(sim.X[1][j], sim.X[2][j]) << j;
        ASSERT_NEAR(Probability(4, sim.X[4][j]), Probability(5, sim.X[5][j]), 1e-9) << j;
    }
    for (int third : {3, 6}) {
        const TTriangle& t = sim.getTriangle(third - 1);
        // The third variable of each block keeps its full spread, so it must draw on its own
        // deviate and is not merely a copy of the first two.
        EXPECT_NEAR(sim.XSD[third], t.stdev, 0.03 * t.stdev) << "full spread, own deviate";
        EXPECT_GT(sim.XR[third - 2][third], 0.4);
        EXPECT_LT(sim.XR[third - 2][third], 0.6);
    }
}

TEST_F(Simulation, ZeroFirstDiagonalFixesThatVariableAtTheMedianScore) {
    const int n = 2000;
    SetUp({{10, 20, 40}, {1, 2, 4}, {0, 1, 2}, {0, 1, 2}}, n, 5);
    sim.setCorrelation(1, 1, 0.0);
    sim.setCorrelation(1, 2, 0.7);
    sim.CalcInput();
    // A zero first diagonal gives a score of 0 for every iteration. CumNormal(0) is just below one
    // half, and that probability's quantile is what every sample must equal.
    const double fixed = sim.getTriangle(0).Quantile(CumNormal(0.0));
    for (int j = 1; j <= n; ++j)
        ASSERT_EQ(sim.X[1][j], fixed);
    EXPECT_NEAR(sim.XSD[2], sim.getTriangle(1).stdev, 0.05 * sim.getTriangle(1).stdev);
    // The mean of 2000 equal values is off by rounding only, so the spread is as good as 0.
    EXPECT_NEAR(sim.XSD[1], 0.0, 1e-9);
    // Variable 1 is constant up to rounding, so its correlation with variable 2 is near 0 rather
    // than the 0.7 target.
    EXPECT_NEAR(sim.XR[1][2], 0.0, 1e-6);
}

TEST_F(Simulation, SameSeedSameSamples) {
    SetUp({{1, 2, 3}, {2, 3, 5}}, 300, 8);
    sim.CalcInput();
    // The copy runs from row 1's slot 0 to row 2's last slot, so it relies on the rows lying one
    // after the other with stride N + 1.
    const std::vector<double> first(sim.X[1], sim.X[2] + 301);
    SetUp({{1, 2, 3}, {2, 3, 5}}, 300, 8);
    sim.CalcInput();
    EXPECT_EQ(std::vector<double>(sim.X[1], sim.X[2] + 301), first);
}

TEST_F(Simulation, SampleStatisticsOfKnownColumns) {
    SetUp({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 5);
    const double rows[4][5] = {{1, 2, 3, 4, 5}, {2, 4, 6, 8, 10}, {7, 7, 7, 7, 7}, {5, 3, 4, 2, 1}};
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 5; ++j)
            sim.X[i][j] = rows[i - 1][j - 1];
    sim.calcStat();

    EXPECT_EQ(sim.XMean[1], 3.0);
    EXPECT_EQ(sim.XMean[3], 7.0);
    EXPECT_EQ(sim.XMin[4], 1.0);
    EXPECT_EQ(sim.XMax[4], 5.0);
    // Row 1 is 1..5 with mean 3; its squared deviations sum to 10, and 10 / (5 - 1) = 2.5, so the
    // divisor is n - 1.
    EXPECT_EQ(sim.XVC[1][1], 2.5);
    EXPECT_EQ(sim.XVC[1][2], 5.0);
    EXPECT_EQ(sim.XVC[2][1], 5.0);
    EXPECT_EQ(sim.XVC[2][2], 10.0);
    // Row 4 (5,3,4,2,1) also has mean 3. Its deviations (2,0,1,-1,-2) times row 1's (-2,-1,0,1,2)
    // sum to -9, and -9 / 4 = -2.25. Dividing by 2.5 gives the correlation of -0.9.
    EXPECT_EQ(sim.XVC[1][4], -2.25);
    EXPECT_EQ(sim.XVC[3][3], 0.0);
    EXPECT_DOUBLE_EQ(sim.XR[1][2], 1.0);
    EXPECT_DOUBLE_EQ(sim.XR[4][1], -0.9);
    EXPECT_EQ(sim.XR[3][1], 0.0) << "a constant variable correlates 0";
    EXPECT_EQ(sim.XR[3][3], 1.0);
    EXPECT_DOUBLE_EQ(sim.XSD[1], std::sqrt(2.5));
    EXPECT_EQ(sim.XSD[3], 0.0);
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 5; ++j)
            EXPECT_EQ(sim.X[i][j], rows[i - 1][j - 1]) << "X unchanged";
}

// The covariances are sums in iteration order, so they equal the plain loop exactly, whatever
// the sizes do to the blocks and tiles inside.
TEST_F(Simulation, CovariancesEqualThePlainSums) {
    for (int count : {1, 5, 13}) {
        for (int n : {2, 77}) {
            SetUp(std::vector<std::array<double, 3>>(static_cast<std::size_t>(count), {0, 0, 0}),
                  n);
            std::mt19937 gen(static_cast<unsigned>(count * 100 + n));
            std::uniform_real_distribution<double> value(-50, 150);
            for (int i = 1; i <= count; ++i)
                for (int j = 1; j <= n; ++j)
                    sim.X[i][j] = value(gen);
            sim.calcStat();
            for (int p = 1; p <= count; ++p) {
                double sum = 0.0;
                for (int j = 1; j <= n; ++j)
                    sum += sim.X[p][j];
                ASSERT_EQ(sim.XMean[p], sum / n);
                for (int q = p; q <= count; ++q) {
                    double products = 0.0;
                    for (int j = 1; j <= n; ++j)
                        products += (sim.X[p][j] - sim.XMean[p]) * (sim.X[q][j] - sim.XMean[q]);
                    // Exact equality holds only if the engine adds the products in the same
                    // iteration order as this loop.
                    ASSERT_EQ(sim.XVC[p][q], products / (n - 1)) << count << " " << n;
                    ASSERT_EQ(sim.XVC[q][p], sim.XVC[p][q]);
                }
            }
        }
    }
}

// The sampler and the statistics share their loops with a helper thread. Whatever the sizes do
// to the shares (a split inside a tile, row groups of four and their remainder, uneven pair
// blocks), a shared draw is the unshared one bit for bit, and progress still ends where it did.
TEST_F(Simulation, SharedLoopsGiveTheSameRunAsOneThread) {
    struct Drawn {
        std::vector<double> x, mean, lo, hi, vc, r;
        double percentDone;
        // The defaulted comparison checks every field, the progress included, for exact equality.
        bool operator==(const Drawn&) const = default;
    };
    // The sizes are chosen to vary the split points: a split inside a tile, row groups of four
    // with a remainder, and pair blocks of uneven size.
    for (auto [count, n] : {std::pair{2, 1234}, {14, 1001}, {26, 250}, {9, 2}}) {
        std::vector<std::array<double, 3>> triangles;
        for (int i = 0; i < count; ++i)
            triangles.push_back({1.0 + i, 5.0 + 2 * i, 9.0 + 3 * i});
        auto draw = [&](bool shared) {
            const bool before = SplitEnabled();
            SetSplitEnabled(shared);
            SetUp(triangles, n, 31337);
            const int half = count / 2;
            for (int i = 1; i < half; ++i) {
                sim.setCorrelation(i, i + 1, 0.7);
                sim.setCorrelation(half + i, half + i + 1, -0.4);
            }
            sim.CalcInput();
            SetSplitEnabled(before);
            const double* x = sim.X[1];
            // count * (n + 1) values are copied starting at row 1's slot 0, so every sample row is
            // compared.
            Drawn d{std::vector<double>(x, x + (count + 1) * (n + 1) - (n + 1)),
                    sim.XMean,
                    sim.XMin,
                    sim.XMax,
                    {},
                    {},
                    sim.PercentDone};
            for (int i = 1; i <= count; ++i)
                for (int j = 1; j <= count; ++j) {
                    d.vc.push_back(sim.XVC[i][j]);
                    d.r.push_back(sim.XR[i][j]);
                }
            return d;
        };
        // The same seed is drawn once on one thread and once shared, and the two must agree bit
        // for bit.
        const Drawn alone = draw(false);
        const Drawn shared = draw(true);
        EXPECT_TRUE(shared == alone) << count << " variables, " << n << " iterations";
    }
}

TEST_F(Simulation, OneIterationSkipsTheStatistics) {
    SetUp({{1, 2, 3}, {1, 2, 3}}, 1);
    sim.CalcInput();
    EXPECT_GE(sim.X[1][1], 1.0);
    EXPECT_LE(sim.X[1][1], 3.0);
    EXPECT_EQ(sim.XMean[1], 0.0);
    // With one iteration the statistics are left unset, but the phase index still advances past
    // their ticks to 6.
    EXPECT_EQ(sim.SmartIndex, 6) << "both statistics ticks still taken";
}


// A draw whose samples the caller replaces (the malt barley slices) only moves the generator on:
// it must end exactly where the full draw ends, for sizes where the helper shares the draw and
// where it does not, so that whatever is drawn next is the same; the progress phases still end.
TEST_F(Simulation, RedrawnSamplesLeaveTheGeneratorWhereTheFullDrawDoes) {
    const std::vector<std::array<double, 3>> triangles(16, {1, 2, 4});
    for (int n : {1000, 10000}) {
        SetUp(triangles, n, 77);
        sim.setCorrelation(1, 2, 0.6);
        sim.CalcInput();
        const std::uint32_t full = RandSeed();
        EXPECT_NE(sim.XMean[1], 0.0);

        SetUp(triangles, n, 77);
        sim.setCorrelation(1, 2, 0.6);
        // With this flag set, the draw moves the generator exactly as far as a full draw, but
        // keeps no points and computes no statistics.
        sim.SamplesRedrawn = true;
        sim.CalcInput();
        EXPECT_EQ(RandSeed(), full) << n;
        EXPECT_EQ(sim.XMean[1], 0.0) << "no statistics of a draw nobody uses";
        EXPECT_EQ(sim.X[1][1], 0.0) << "no point kept";
        EXPECT_EQ(sim.X[16][n], 0.0) << "no point kept";
        EXPECT_EQ(sim.SmartIndex, 6) << "the skipped phases still take their ticks";
        // The done fraction must equal the sum of the five starting shares beginning with phase
        // 1's 0.019811691, so the skipped phases still report their progress.
        EXPECT_NEAR(sim.PercentDone, 0.019811691 + 0.265005885 + 0.385052962 + 0.011769321 +
                                         0.235778737, 1e-9);

        SetUp(triangles, n, 5);
        EXPECT_FALSE(sim.SamplesRedrawn) << "Setup starts every run with a full draw";
    }
}

TEST_F(Simulation, CalcYStoresTheScenarioResultsOnly) {
    const int n = 2000;
    SetUp({{0, 0, 0}, {0, 0, 0}}, n);
    sim.CMCol = 3;
    sim.GMCol = 5;
    sim.ScenarioNo = 3;
    for (int s = 1; s <= 8; ++s) {
        sim.CMMean[s] = sim.CMStd[s] = sim.GMMean[s] = sim.GMStd[s] = -1.0;
        for (int k = 1; k <= 1000; ++k)
            sim.CM[s][k] = sim.GM[s][k] = -1.0;
    }
    std::vector<double> shuffled(n);
    std::iota(shuffled.begin(), shuffled.end(), 1.0);
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
    for (int j = 1; j <= n; ++j) {
        // Half the values are 1e9 and half 1e9 + 1, so the sample variance is 0.25 n / (n - 1).
        // That small spread must survive the large mean.
        sim.Y[1][j] = 1e9 + (j % 2); // a large mean with a small spread
        sim.Y[3][j] = shuffled[j - 1];
        sim.Y[5][j] = 7.0;
    }
    sim.CalcY();

    EXPECT_EQ(sim.YMean[1], 1e9 + 0.5);
    EXPECT_DOUBLE_EQ(sim.YStd[1], std::sqrt(n * 0.25 / (n - 1)));
    EXPECT_EQ(sim.YMean[3], 1000.5);
    // Outcomes 1..2000 have mean 1000.5 and sample variance n(n + 1) / 12, in whatever order they
    // are stored.
    EXPECT_DOUBLE_EQ(sim.YStd[3], std::sqrt(n * (n + 1) / 12.0));
    EXPECT_EQ(sim.YStd[5], 0.0);
    EXPECT_EQ(sim.YMean[2], 0.0);
    EXPECT_EQ(sim.CMMean[3], 1000.5);
    EXPECT_EQ(sim.CMStd[3], sim.YStd[3]);
    EXPECT_EQ(sim.GMMean[3], 7.0);
    EXPECT_EQ(sim.GMStd[3], 0.0);
    for (int k = 1; k <= 1000; ++k) {
        // 2000 outcomes make a curve of 1000 points, each the mean of two neighbours in sorted
        // order. Point k is therefore (2k - 1 + 2k) / 2 = 2k - 0.5.
        ASSERT_EQ(sim.CM[3][k], 2.0 * k - 0.5) << "mean of outcomes 2k-1 and 2k";
        ASSERT_EQ(sim.GM[3][k], 7.0);
    }
    // The -1 fill in the other slots must be untouched, so only the slot for ScenarioNo is
    // written.
    for (int s : {1, 2, 4, 8}) {
        EXPECT_EQ(sim.CMMean[s], -1.0);
        EXPECT_EQ(sim.GMStd[s], -1.0);
        EXPECT_EQ(sim.CM[s][500], -1.0);
        EXPECT_EQ(sim.GM[s][1000], -1.0);
    }
    sim.ScenarioNo = 9;
    EXPECT_THROW(sim.CalcY(), std::out_of_range);
}

TEST_F(Simulation, CurveOfOneThousandIsTheSortedOutcomes) {
    const int n = 1000;
    SetUp({{0, 0, 0}, {0, 0, 0}}, n);
    sim.CMCol = 3;
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> value(-1e5, 1e5);
    std::vector<double> outcomes(n);
    for (double& v : outcomes)
        v = value(gen);
    // Signed zeros, a tie and a tiny negative value check that the sort places them in plain
    // numeric order.
    outcomes[10] = -0.0;
    outcomes[11] = 0.0;
    outcomes[12] = outcomes[13]; // ties
    outcomes[14] = -1e-300;
    for (int j = 1; j <= n; ++j)
        sim.Y[3][j] = outcomes[j - 1];
    sim.CalcY();
    std::sort(outcomes.begin(), outcomes.end());
    // With exactly 1000 outcomes each curve point is one sorted outcome, and here it lands in slot
    // 1.
    for (int k = 1; k <= n; ++k)
        ASSERT_EQ(sim.CM[1][k], outcomes[k - 1]) << k;
    EXPECT_EQ(sim.CM[1][1], outcomes.front());
    EXPECT_EQ(sim.CM[1][1000], outcomes.back());
}

TEST_F(Simulation, CurveNeedsWholeThousands) {
    SetUp({{0, 0, 0}, {0, 0, 0}}, 1500);
    sim.CMCol = 3;
    for (int j = 1; j <= 1500; ++j)
        sim.Y[3][j] = j;
    sim.CalcY();
    // 1500 is not a whole number of thousands, so the mean is still stored but the curve stays at
    // its zeros.
    EXPECT_EQ(sim.CMMean[1], 750.5);
    EXPECT_EQ(sim.CM[1][1], 0.0);
    EXPECT_EQ(sim.CM[1][1000], 0.0);
}

TEST_F(Simulation, ProgressRepaintsOnlyWhenTheWholePercentGrows) {
    sim.Setup(2, 10, 5); // first tick at 5000
    display.repaints.clear();
    struct Step {
        std::uint32_t at;
        double done;
        int shown;
        const char* panel;
        bool repaint;
    };
    // Panel 1 shows milliseconds since Setup with grouped thousands: tick 6234 is 1234 ms after
    // 5000. The percent is floored and never lowered, and a fraction above 1 is shown as 100.
    const Step steps[] = {
        {5000, 0.055, 5, "", true},             // 0 ms shows an empty panel
        {5100, 0.0599, 5, "", false},           // same whole percent
        {6234, 0.07, 7, "1,234", true},         // grouped thousands
        {6300, 0.03, 7, "1,234", false},        // never goes down
        {1239967, 2.5, 100, "1,234,967", true}, // capped at 100
    };
    for (const Step& s : steps) {
        const std::size_t before = display.repaints.size();
        now = s.at;
        sim.PercentDone = s.done;
        sim.UpdateProgress();
        EXPECT_EQ(display.percent, s.shown) << s.at;
        EXPECT_EQ(display.panelText, s.panel) << s.at;
        EXPECT_EQ(display.repaints.size(), before + (s.repaint ? 1 : 0)) << s.at;
    }
    // A fraction above 1 is also stored back clamped to 1.
    EXPECT_EQ(sim.PercentDone, 1.0);
}

TEST_F(Simulation, AWholeRunRepaintsAtMostOncePerPercent) {
    SetUp({{1, 2, 3}, {2, 3, 4}, {1, 5, 6}, {3, 4, 9}}, 10000, 12);
    sim.CMCol = 3;
    sim.GMCol = 5;
    sim.setCorrelation(1, 2, 0.5);
    sim.CalcInput();
    for (int j = 1; j <= sim.N; ++j) {
        for (int r = 1; r <= 5; ++r)
            sim.Y[r][j] = sim.X[1][j] * r;
        // Each iteration adds its phase's share divided by N, so the phase adds its whole share
        // over the run.
        sim.PercentDone += sim.GetSmartShare() / sim.N;
        sim.UpdateProgress();
    }
    sim.AddSmartTick();
    sim.CalcY();
    sim.PercentDone = 1.0;
    sim.UpdateProgress();
    sim.AddSmartTick();
    // The run passes through phases up to 9, each opened by one tick.
    EXPECT_EQ(sim.SmartIndex, 9);

    ASSERT_FALSE(display.repaints.empty());
    // The allowance is one repaint for the reset to 0 and at most one for each whole percent after
    // it.
    EXPECT_LE(display.repaints.size(), 102u); // the reset to 0 and at most 100 steps up
    EXPECT_EQ(display.repaints.front().percent, 0);
    for (std::size_t i = 1; i < display.repaints.size(); ++i)
        EXPECT_GT(display.repaints[i].percent, display.repaints[i - 1].percent);
    EXPECT_EQ(display.repaints.back().percent, 100);
    // Phases 1 to 7 were reported in full before the last step.
    EXPECT_GE(display.repaints[display.repaints.size() - 2].percent, 99);
}

TEST_F(Simulation, SharesLearnTheMeasuredPhaseLengths) {
    const std::array<double, 11> start = sim.SmartShare;
    EXPECT_EQ(start[1], 0.019811691);
    EXPECT_EQ(start[8], 0.001961554);
    EXPECT_EQ(start[9], 0.0);

    // Phases of 1, 2, ..., 8 seconds, with the tick counter wrapping on the way.
    now = 0xFFFFFFFFu - 10000u;
    sim.SmartIndex = 0;
    sim.AddSmartTick();
    for (std::uint32_t k = 1; k <= 8; ++k) {
        now += 1000u * k;
        sim.AddSmartTick();
    }
    sim.UpdateSmartShare();
    EXPECT_EQ(sim.SmartIndex, 8);
    for (int k = 1; k <= 8; ++k)
        EXPECT_DOUBLE_EQ(sim.SmartShare[k], (start[k] + k / 36.0) / 2) << k;
    EXPECT_DOUBLE_EQ(sim.SmartShare[8], (0.001961554 + 8.0 / 36.0) / 2);
    // Share 9 has no measured phase and stays 0.
    EXPECT_EQ(sim.SmartShare[9], 0.0);

    // A run that took no measurable time teaches nothing.
    const std::array<double, 11> learnt = sim.SmartShare;
    sim.SmartIndex = 0;
    for (int k = 0; k <= 8; ++k)
        sim.AddSmartTick();
    sim.UpdateSmartShare();
    // With all ticks equal, the total time is zero and the shares are left exactly as they were.
    EXPECT_EQ(sim.SmartShare, learnt);
}

TEST_F(Simulation, CountTimeShowsSecondsSinceSetup) {
    sim.Setup(2, 10, 5);
    // The seconds are written with three decimals, padded to six characters, as " 0.000" shows.
    // Longer values widen the field rather than being cut.
    EXPECT_EQ(sim.CountTime("Time"), "Time:  0.000 seconds");
    now += 2345;
    EXPECT_EQ(sim.CountTime("Time"), "Time:  2.345 seconds");
    now += 10000000;
    EXPECT_EQ(sim.CountTime("Run"), "Run: 10002.345 seconds");
}

} // namespace
} // namespace acremark
