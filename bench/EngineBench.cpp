// How fast the engine runs in the situations a session is full of: the EQ
// flat or with all nine sections, 1 to 62 copies above the timed ones, cuts
// settled or moving all the time, and a whole session of 64 copies that give
// way to each other (48 kHz stereo, blocks of 512). Besides the real-time
// factor it prints the ratio to a bare loop of as many biquad section-steps
// as the row's filtering, run by the engine's own vector kernel in the same
// run, so the ratio shows the engine's overhead and figures from different
// machines compare.
//
//   engine_bench [--rounds N] [row...]

#include "processor/PluginProcessor.h"
#include "processor/engine/SectionCascade.h"
#include "processor/engine/MaskerScan.h"
#include "tests/support/SetParameter.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kSessionRanks = 8;

using Clock = std::chrono::steady_clock;
using testing_support::setParameter;

// One row of the table.
struct Scene
{
    const char* label;
    bool moving;  // the maskers' level moves from block to block, and every cut with it
    bool eqOn;    // all nine EQ sections
    int copies;   // timed copies
    int maskers;  // copies above them that exist only as registry slots (0: the copies give way to each other)
};

const Scene kScenes[] {
    { "copies", false, false, 1, 1 },   { "copies", false, false, 8, 1 },   { "copies", false, false, 63, 1 },
    { "copies", true, false, 1, 1 },    { "copies", true, false, 8, 1 },    { "copies", true, false, 63, 1 },
    { "eq", false, true, 1, 1 },        { "eq", true, true, 1, 1 },
    { "maskers", false, false, 1, 8 },  { "maskers", false, false, 1, 32 }, { "maskers", false, false, 1, 62 },
    { "maskers", true, false, 1, 8 },   { "maskers", true, false, 1, 32 },  { "maskers", true, false, 1, 62 },
    { "goal", false, true, 1, 16 },     { "goal", true, true, 1, 16 },
    { "session", false, true, 64, 0 },
};

// Copies ranked above every timed copy, loud in every band, that exist only
// as registry slots. Together they always sum to the same power, so the
// cuts they cause do not depend on how many there are.
struct FakeMaskers
{
    FakeMaskers (ql::Network& n, int count) : network (n)
    {
        for (int i = 0; i < count; ++i)
        {
            slots.push_back (ql::claimSlot (network));
            network.slots[(size_t) slots.back()].rank.store (1);
        }
    }

    ~FakeMaskers()
    {
        for (auto slot : slots)
            ql::releaseSlot (network, slot);
    }

    void setLevel (float db)
    {
        std::array<float, ql::kNumBands> bands;
        bands.fill (db);
        for (auto slot : slots)
        {
            network.slots[(size_t) slot].levelDb.store (db);
            ql::publishFastBands (network.slots[(size_t) slot], bands.data());
        }
    }

    void keepPlaying()
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        for (auto slot : slots)
            network.slots[(size_t) slot].lastActiveMs.store (now);
    }

    ql::Network& network;
    std::vector<int> slots;
};

// Block b of a long signal, wrapping around at its end.
void copyBlock (const juce::AudioBuffer<float>& signal, int b, float gain, juce::AudioBuffer<float>& block)
{
    const auto blocksInSignal = signal.getNumSamples() / kBlock;
    for (int ch = 0; ch < 2; ++ch)
        block.copyFrom (ch, 0, signal.getReadPointer (ch, (b % blocksInSignal) * kBlock), kBlock, gain);
}

void setEqOn (PriorityProcessor& p)
{
    // Low and high cut at 24 dB/oct and a bell: 2 + 5 + 2 sections.
    for (auto [id, value] : { std::pair { "lc_on", 1.0f }, { "lc_slope", 1.0f }, { "b2_gain", 3.0f },
                              { "hc_on", 1.0f }, { "hc_slope", 1.0f }, { "hc_freq", 16000.0f } })
        setParameter (p, id, value);
}

// One round of `sectionsPerChannel` sections in cascade on both channels,
// through the kernel the EQ stage runs: seconds per block.
double timeBareLoop (const juce::AudioBuffer<float>& noise, int sectionsPerChannel, int blocks)
{
    const std::vector<ql::Biquad> sections ((size_t) sectionsPerChannel, { 0.2, 0.1, 0.05, -0.3, 0.1 });
    std::vector<double> state ((size_t) (4 * sectionsPerChannel));
    juce::AudioBuffer<float> buffer (2, kBlock);

    const auto start = Clock::now();
    for (int b = 0; b < blocks; ++b)
    {
        copyBlock (noise, b, 1.0f, buffer);
        ql::runCascade ({ sections.data(), sectionsPerChannel, (double (*)[2]) state.data(),
                          (double (*)[2]) state.data() + sectionsPerChannel, buffer.getWritePointer (0),
                          buffer.getWritePointer (1), kBlock });
    }
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    return elapsed.count() / blocks;
}

struct Result
{
    int copies;
    int fewestMaskers, mostMaskers;
    double activeDips; // per copy
    double secondsPerCopyBlock;
    double bareSecondsPerBlock;
};

// The masker's rank-1 slots and the timed copies share the 64 registry slots.
Result run (const Scene& scene, const juce::AudioBuffer<float>& noise, int rounds)
{
    juce::SharedResourcePointer<ql::Network> network;
    FakeMaskers maskers (*network, scene.maskers);

    // Steady: the maskers sum to -50 dB in every band, which weighs fully at
    // full sensitivity and lies below the timed copies' own bands, so their
    // cuts settle and stay. Moving: between -61 and -53 dB a masker weighs
    // 0.1 to 0.9 at full sensitivity, so every target, and every cut after
    // it, keeps moving; more maskers sum to more power, so the sensitivity is
    // lowered to match.
    const auto maskersDb = 10.0f * std::log10 ((float) juce::jmax (1, scene.maskers));
    const auto maskerDb = [&] (int b) { return scene.moving ? -57.0f + 4.0f * std::sin ((float) b * 0.17f) : -50.0f - maskersDb; };
    const auto sensitivity = scene.moving ? 100.0f * (1.0f - maskersDb / 36.0f) : 100.0f;

    // Without maskers the copies are a session: eight ranks of eight, each
    // giving way to the copies ranked above it, the top rank making room for
    // each other; each rank 3 dB louder than the one above, so that every
    // copy's own bands stay close enough to its maskers to be cut.
    const auto session = scene.maskers == 0;
    const auto perRank = (scene.copies + kSessionRanks - 1) / kSessionRanks;

    std::vector<std::unique_ptr<PriorityProcessor>> processors;
    std::vector<float> gains;
    for (int i = 0; i < juce::jmin (scene.copies, ql::kNumSlots - scene.maskers); ++i)
    {
        auto p = std::make_unique<PriorityProcessor>();
        const auto rank = session ? i / perRank : 3;
        setParameter (*p, "rank", (float) rank);
        setParameter (*p, "depth", 12.0f);
        setParameter (*p, "sensitivity", session ? 100.0f : sensitivity);
        setParameter (*p, "low", 20.0f);
        setParameter (*p, "high", 20000.0f);
        if (scene.eqOn)
            setEqOn (*p);
        p->prepareToPlay (kRate, kBlock);
        processors.push_back (std::move (p));
        gains.push_back (session ? std::pow (10.0f, 0.15f * (float) (rank - kSessionRanks + 1)) : 1.0f);
    }

    if (session)
    {
        juce::StringArray topRank;
        for (int i = 0; i < perRank; ++i)
            topRank.add (juce::String (processors[(size_t) i]->getUid()));
        for (int i = 0; i < perRank; ++i)
        {
            auto others = topRank;
            others.remove (i);
            processors[(size_t) i]->apvts.state.setProperty ("targets", others.joinIntoString (","), nullptr);
            processors[(size_t) i]->timerCallback();
        }
    }

    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;

    const auto processAll = [&] (int from, int count)
    {
        for (int b = from; b < from + count; ++b)
        {
            if (scene.moving || b == 0)
                maskers.setLevel (maskerDb (b));
            maskers.keepPlaying();

            for (size_t i = 0; i < processors.size(); ++i)
            {
                copyBlock (noise, b + 7 * (int) i, gains[i], buffer);
                processors[i]->processBlock (buffer, midi);
            }
        }
    };

    processAll (0, 200); // let every cut settle

    const auto blocks = juce::jmax (20, 1000 / (int) processors.size());

    Result result { (int) processors.size(), ql::kNumSlots, 0, 0.0, 1e30, 1e30 };
    for (const auto& p : processors)
    {
        int active = 0;
        for (const auto& cut : p->meterCutDb)
            active += cut.load() >= 0.02f ? 1 : 0;
        result.activeDips += active / (double) processors.size();
        result.fewestMaskers = juce::jmin (result.fewestMaskers, p->meterMaskerCount.load());
        result.mostMaskers = juce::jmax (result.mostMaskers, p->meterMaskerCount.load());
    }

    // The bare loop: the analysis (24 bands x 2 band-passes, counted as 24
    // sections per channel), the active dips and the EQ's nine sections.
    const auto bareSections = 24 + (int) std::lround (result.activeDips) + (scene.eqOn ? 9 : 0);

    // Other work on the machine only ever slows a round down: keep the
    // fastest, and time the bare loop between the rounds so both see the
    // machine alike.
    for (int round = 0; round < rounds; ++round)
    {
        result.bareSecondsPerBlock = std::min (result.bareSecondsPerBlock, timeBareLoop (noise, bareSections, 40));

        const auto start = Clock::now();
        processAll (200 + round * blocks, blocks);
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        result.secondsPerCopyBlock = std::min (result.secondsPerCopyBlock, elapsed.count() / (blocks * result.copies));
    }

    return result;
}

// A row's key, "label/cuts/copies/maskers"; a word on the command line picks
// the rows whose key starts with it ("goal", "maskers/moving/1/62").
std::string keyOf (const Scene& scene)
{
    return std::string (scene.label) + (scene.moving ? "/moving/" : "/steady/") + std::to_string (scene.copies) + "/"
           + std::to_string (scene.maskers);
}

bool wanted (const Scene& scene, const std::vector<std::string>& words)
{
    const auto key = keyOf (scene);
    return words.empty() || std::any_of (words.begin(), words.end(), [&] (const auto& w) { return key.rfind (w, 0) == 0; });
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    int rounds = 9;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = juce::jmax (1, std::atoi (argv[++i]));
        else
            words.emplace_back (argv[i]);
    }

    // A second of noise, tilted toward the lows like most music (white,
    // plus a copy low-passed at 100 Hz and 20 dB up), so that even the
    // 40 Hz band stays well above the steady maskers.
    juce::AudioBuffer<float> noise (2, (int) kRate);
    std::mt19937 random (7);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    const auto lowPass = 1.0 - std::exp (-2.0 * M_PI * 100.0 / kRate);
    for (int ch = 0; ch < 2; ++ch)
    {
        double low = 0.0;
        for (int i = 0; i < noise.getNumSamples(); ++i)
        {
            const auto white = uniform (random);
            low += (white - low) * lowPass;
            noise.setSample (ch, i, white + 10.0f * (float) low);
        }
    }

    const auto blockSeconds = kBlock / kRate;

    std::printf ("row      cuts    EQ      copies  maskers  active dips  x real time per copy  share of one core  ratio to bare loop\n");
    for (const auto& scene : kScenes)
    {
        if (! wanted (scene, words))
            continue;

        const auto r = run (scene, noise, rounds);
        const auto realTime = blockSeconds / r.secondsPerCopyBlock;
        const auto maskers = r.fewestMaskers == r.mostMaskers ? std::to_string (r.mostMaskers)
                                                              : std::to_string (r.fewestMaskers) + "-" + std::to_string (r.mostMaskers);
        const auto cuts = scene.maskers == 0 ? "live" : (scene.moving ? "moving" : "steady");
        std::printf ("%-7s  %-6s  %-6s  %6d  %7s  %11.1f  %20.0f  %16.1f%%  %18.2f\n", scene.label,
                     cuts, scene.eqOn ? "nine" : "flat", r.copies, maskers.c_str(),
                     r.activeDips, realTime, 100.0 * r.copies / realTime, r.secondsPerCopyBlock / r.bareSecondsPerBlock);
        std::fflush (stdout);
    }
    return 0;
}
