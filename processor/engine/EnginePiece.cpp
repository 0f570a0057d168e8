/*
 * Measures each 32-sample piece of the wet buffer and turns it into that piece's dips and duck.
 * runPiece first runs the band analyser over the piece. It converts the band envelopes and the
 * projected slow average to dB together. When the processor holds a network slot, it publishes
 * them and sums the power of the slots it gives way to. decideCuts then smooths the per-band cuts
 * held in the engine and yields a duck, which the style splits between a whole-track duck and the
 * dips. runPiece stores the duck per piece in plannedDuckDb, so every piece of a range must pass
 * through runPiece before runDipsAndDuck reads them back.
 */
#include "BandLevels.h"
#include "DuckGlide.h"
#include "GiveWay.h"
#include "MaskerScan.h"
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>

// One 32-sample piece: measure, publish, find the maskers, decide and design
// the piece's dips and duck, which runDipsAndDuck applies.
void PriorityProcessor::runPiece (int start, int length, const Params& params, double nowMs) noexcept
{
    auto& e = engine;
    const auto* left = e.wetBuffer.getReadPointer (0, start);
    const auto* right = e.wetBuffer.getReadPointer (1, start);

    // Updates analyser.env for this piece only; the envelope step is the per-sample envCoef set
    // elsewhere.
    e.analyser.run (left, right, length, e.envCoef);

    auto& constants = e.pieceConstants;
    // The stored length starts at -1, so the first piece always fills these; afterwards the exp
    // calls run only when a piece's length, the speed or the rate changes.
    if (length != constants.length || params.speed != constants.speed || e.sampleRate != constants.sampleRate)
    {
        constants.length = length;
        constants.speed = params.speed;
        constants.sampleRate = e.sampleRate;
        constants.retention = ql::cutRetention (params.speed, length, e.sampleRate);
        // A one-pole step with a 4 s time constant: 32 samples at 48000 Hz give 1 -
        // exp(-32/192000), about 1.67e-4 per piece.
        constants.slowCoef = 1.0 - std::exp (-length / (4.0 * e.sampleRate));
    }

    // The band levels and the 4 s average as it would be after this piece,
    // converted together; the average is kept only when the track is loud.
    ql::BandPair powers;
    for (size_t k = 0; k < (size_t) ql::kNumBands; ++k)
    {
        const auto env = e.analyser.env[k];
        powers[k] = env;
        // This is only a projection; slowEnv itself moves only in publishLevels, and only on loud
        // pieces with a slot.
        powers[k + ql::kNumBands] = e.slowEnv[k] + (env - e.slowEnv[k]) * constants.slowCoef;
    }
    const auto levels = ql::powersToDb (powers, 3.0);

    ql::BandValues own;
    std::copy (levels.begin(), levels.begin() + ql::kNumBands, own.begin());

    // The loudest band in four independent chains; a maximum does not
    // depend on the order it is taken in.
    static_assert (ql::kNumBands % 4 == 0);
    // Starting at -120 sets the floor of the reported level: if every band is below -120 dB, level
    // is -120.
    double loudest0 = -120.0, loudest1 = -120.0, loudest2 = -120.0, loudest3 = -120.0;
    for (size_t k = 0; k < own.size(); k += 4)
    {
        loudest0 = juce::jmax (loudest0, own[k]);
        loudest1 = juce::jmax (loudest1, own[k + 1]);
        loudest2 = juce::jmax (loudest2, own[k + 2]);
        loudest3 = juce::jmax (loudest3, own[k + 3]);
    }
    const auto level = juce::jmax (juce::jmax (loudest0, loudest1), juce::jmax (loudest2, loudest3));

    // A negative slotIndex means no network: nothing is published and the maskers stay empty. With
    // no masker power, decideCuts gives a duck of 0.
    const auto hasSlot = slotIndex >= 0;
    if (hasSlot)
        publishLevels (powers, levels, level, params.rank, nowMs);

    const auto maskers = hasSlot ? ql::scanMaskers (*network, slotIndex, nowMs,
                                                    { params.rank, params.targets.data(), params.targetCount })
                                 : ql::Maskers {};

    // The weights start at -1 Hz limits, so the first piece always builds them; after that they
    // are rebuilt only when Low or High changes.
    if (params.lowHz != e.inRangeLowHz || params.highHz != e.inRangeHighHz)
    {
        e.inRange = ql::rangeWeights (params.lowHz, params.highHz);
        e.inRangeLowHz = params.lowHz;
        e.inRangeHighHz = params.highHz;
    }

    ql::BandValues maskerDb;
    const auto decision = ql::decideCuts (e.bandCut, own, maskers.power, e.inRange, params.depthDb,
                                          params.sensitivity, constants.retention, maskerDb);
    // With style 1 the whole decision becomes the duck; designDips gives the dips the remaining (1
    // - style) share of each band's cut.
    e.duckDb = params.style * decision.duckDb;

    const auto q = ql::dipQ (params.focus);
    e.dipResponse.setQ (q);
    // The piece's index within a run. For example, start 96 with 32-sample pieces gives 3, modulo
    // kPiecesPerRun. It picks both the dip slot and the plannedDuckDb entry.
    const auto piece = (start / ql::kPieceLength) % ql::DipBank::kPiecesPerRun;
    const auto redesigned = designDips (params.style, q, piece, decision.cutsMoved);

    if (hasSlot)
    {
        auto& published = e.lastPublishedCut;
        // The peak cut estimate is recomputed only when the dips were redesigned, the duck changed
        // bit for bit, or nothing has been estimated since the last prepare. Otherwise the cached
        // value is republished.
        if (redesigned || ! published.known || ! ql::sameBits (e.duckDb, published.duckDb))
            published = { true, e.duckDb, e.dipResponse.peakCutDb (e.dips.applied, e.duckDb) };

        ql::publish (network->slots[(size_t) slotIndex].cutDb, (float) published.peakCutDb);
    }

    const auto ownFloats = ql::toFloats (own);
    const auto maskerFloats = ql::toFloats (maskerDb);
    const auto cutFloats = ql::toFloats (e.dips.applied);
    for (size_t k = 0; k < own.size(); ++k)
    {
        ql::publish (meterBandDb[k], ownFloats[k]);
        ql::publish (meterMaskerDb[k], maskerFloats[k]);
        ql::publish (meterCutDb[k], cutFloats[k]);
    }
    ql::publish (meterDuckDb, (float) e.duckDb);
    ql::publish (meterMaskerCount, maskers.count);

    // runDipsAndDuck reads entry 0 for the first piece of its range, so its range has to begin at
    // a piece whose index here is 0.
    e.plannedDuckDb[(size_t) piece] = e.duckDb;
}

void PriorityProcessor::runDipsAndDuck (int start, int length) noexcept
{
    auto& e = engine;
    auto* left = e.wetBuffer.getWritePointer (0, start);
    auto* right = e.wetBuffer.getWritePointer (1, start);

    // The dips run over the whole range with each piece's planned design before any duck gain is
    // applied.
    e.dips.runPlanned (left, right, length);

    // The last piece of the range may be shorter than kPieceLength, hence the jmin.
    for (int offset = 0, piece = 0; offset < length; offset += ql::kPieceLength, ++piece)
        applyDuck (left + offset, right + offset, juce::jmin (ql::kPieceLength, length - offset),
                   e.plannedDuckDb[(size_t) piece]);
}

void PriorityProcessor::publishLevels (const ql::BandPair& powers, const ql::BandPair& levels, double level,
                                       int rank, double nowMs) noexcept
{
    auto& e = engine;
    auto& slot = network->slots[(size_t) slotIndex];
    constexpr auto bands = (size_t) ql::kNumBands;

    const auto rounded = ql::toFloats (levels);

    ql::publishFastBands (slot, rounded.data());

    // The slow average is kept and published only while the loudest band is above -60 dB, so
    // pauses and quiet passages leave it where it was.
    if (level > -60.0)
    {
        std::copy (powers.begin() + bands, powers.end(), e.slowEnv.begin());

        for (size_t k = 0; k < bands; ++k)
            ql::publish (slot.slowBandsDb[k], rounded[k + bands]);
    }

    ql::publish (slot.rank, rank);
    ql::publish (slot.levelDb, (float) level);
    // scanMaskers ignores slots whose lastActiveMs is older than its playing window.
    ql::publish (slot.lastActiveMs, nowMs);
}

// The dips take the (1 - style) share of each band's cut; overlapping dips
// shrink together so their summed cut stays near the deepest one. When
// nothing they depend on has changed since the last piece, the piece takes
// the last piece's dips; returns whether it designed them.
bool PriorityProcessor::designDips (double style, double q, int piece, bool cutsMoved) noexcept
{
    auto& e = engine;
    auto& last = e.lastDipDesign;

    // sameBits makes a change between 0 and -0, or any NaN, count as a change and force a
    // redesign.
    if (! cutsMoved && last.known && ql::sameBits (style, last.style) && ql::sameBits (q, last.q))
    {
        // Reuses the previous piece's design for this piece's slot without recomputing it.
        e.dips.repeat (piece);
        return false;
    }

    std::array<float, ql::kNumBands> share {};
    for (size_t k = 0; k < share.size(); ++k)
        share[k] = (float) (e.bandCut[k] * (1.0 - style));

    // The overlap scale is computed from float shares but applied to the double depths below.
    const auto scale = e.dipResponse.overlapScale (share);

    ql::BandValues depth {};
    for (size_t k = 0; k < depth.size(); ++k)
        depth[k] = e.bandCut[k] * (1.0 - style) * scale;

    e.dips.design (depth, e.bandAngles, q, piece);
    last = { true, style, q };
    return true;
}

void PriorityProcessor::applyDuck (float* left, float* right, int length, double duckDb) noexcept
{
    auto& e = engine;
    if (duckDb != e.duckAmountDb) // +0 and -0 give the same gain
    {
        e.duckAmountDb = duckDb;
        // The dB value is turned into a linear gain only when it changes; for example, 6 dB gives
        // 10^(-0.3), about 0.501.
        e.duckTarget = std::pow (10.0, -duckDb / 20.0);
    }
    // glideDuck moves duckGain toward duckTarget across the samples instead of jumping to it.
    ql::glideDuck (left, right, length, e.duckTarget, e.duckGain);
}
