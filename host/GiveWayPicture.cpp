/*
 * Draws the report as an image with one lane per track, in byRank order. Each pixel column shows
 * whether the track sounds there and, as a bar hanging from the lane's top, the deepest cut among
 * the windows in it, scaled to one full-scale figure shared by all lanes. drawGiveWay sizes the
 * image from the track count, picks the scale, then draws the title, each lane with its labels,
 * and finally a time grid over everything.
 */
#include "GiveWayPicture.h"

#include "compat/JuceCompat.h"

#include <cmath>

namespace host
{
namespace
{
// Pixel layout; the image height is kTop + tracks × kLaneHeight + kBottom, for example 36 + 6 × 64
// + 28 = 448 for six tracks.
constexpr int kWidth = 1400;
constexpr int kLabelWidth = 170;
constexpr int kLaneHeight = 64;
constexpr int kTop = 36;
constexpr int kBottom = 28;

const juce::Colour kBackground (0xff15171a);
const juce::Colour kSilent (0xff1d2024);
const juce::Colour kSounding (0xff2a3036);
const juce::Colour kCut (0xffe0873a);
const juce::Colour kText (0xffd8dade);
const juce::Colour kDim (0xff7d848c);

// Drawn per pixel column (the deepest cut of the windows in it), so that
// neighbouring windows leave no seams.
void drawLane (juce::Graphics& g, const TrackReport& track, juce::Rectangle<int> plot, double fullScaleDb, double seconds)
{
    // Columns left NaN have no sounding window and stay the silent colour.
    std::vector<float> deepest ((size_t) plot.getWidth(), std::numeric_limits<float>::quiet_NaN());
    auto& cuts = track.giveWay.cutDb;
    // For example, 2048-sample windows at 48 kHz over 30 s on the 1214-pixel plot give about 1.73
    // columns per window. Window 10 then spans columns 17 and 18 (floor 17.27 to ceil 18.99), and
    // neighbouring windows share edge columns, hence the max.
    const auto columnsPerWindow = track.giveWay.windowSeconds / seconds * plot.getWidth();
    for (size_t i = 0; i < cuts.size(); ++i)
    {
        if (std::isnan (cuts[i]))
            continue;
        auto first = (int) std::floor ((double) i * columnsPerWindow);
        // Clamped to the plot; a window starting past the right edge gets an empty range.
        auto last = juce::jmin (plot.getWidth(), (int) std::ceil ((double) (i + 1) * columnsPerWindow));
        for (auto column = (size_t) first; column < (size_t) last; ++column)
            deepest[column] = std::isnan (deepest[column]) ? cuts[i] : juce::jmax (deepest[column], cuts[i]);
    }

    g.setColour (kSilent);
    g.fillRect (plot);
    for (int x = 0; x < plot.getWidth(); ++x)
    {
        auto cut = deepest[(size_t) x];
        if (std::isnan (cut))
            continue;
        g.setColour (kSounding);
        g.fillRect (plot.getX() + x, plot.getY(), 1, plot.getHeight());
        g.setColour (kCut);
        // The bar's height is cut over full scale, clamped to 0..1, times the plot height: 4.5 dB
        // against 6 dB on the 56-pixel plot fills 42 pixels.
        g.fillRect (plot.getX() + x, plot.getY(), 1, juce::roundToInt (juce::jlimit (0.0, 1.0, cut / fullScaleDb) * plot.getHeight()));
    }
}
} // namespace

juce::Image drawGiveWay (const RenderReport& report)
{
    auto order = byRank (report);
    const int height = kTop + (int) order.size() * kLaneHeight + kBottom;
    juce::Image image (juce::Image::RGB, kWidth, height, true);
    juce::Graphics g (image);
    g.fillAll (kBackground);

    // The scale follows what the tracks typically reach at their deepest, so
    // one short spike cannot flatten every other cut; deeper windows fill
    // their lane.
    double fullScaleDb = 6.0;
    // Rounded up to a multiple of 3 dB with a floor of 6: a typical top of 7.2 dB gives 9 dB.
    for (auto* track : order)
        fullScaleDb = juce::jmax (fullScaleDb, std::ceil (track->giveWay.typicalTopCutDb() / 3.0) * 3.0);
    // The 1 ms floor keeps an empty render from dividing by zero in the column and grid maths.
    const auto seconds = juce::jmax (0.001, report.lengthSeconds);

    g.setColour (kText);
    g.setFont (compat::makeFont (15.0f));
    g.drawText ("Give-way over time (deepest band cut, full lane = " + juce::String (juce::roundToInt (fullScaleDb)) + " dB; grey = track sounds)",
                12, 8, kWidth - 24, 20, juce::Justification::centredLeft);

    // The plot runs from x = 170 over 1214 pixels, leaving a 16-pixel right margin.
    auto plotLeft = (float) kLabelWidth, plotWidth = (float) (kWidth - kLabelWidth - 16);
    for (size_t lane = 0; lane < order.size(); ++lane)
    {
        auto* track = order[lane];
        auto top = (float) (kTop + (int) lane * kLaneHeight);
        drawLane (g, *track, { (int) plotLeft, (int) top + 4, (int) plotWidth, kLaneHeight - 8 }, fullScaleDb, seconds);

        g.setColour (kText);
        g.setFont (compat::makeFont (15.0f));
        g.drawText (track->name, 12, (int) top + 8, kLabelWidth - 20, 20, juce::Justification::centredLeft);
        g.setColour (kDim);
        g.setFont (compat::makeFont (12.0f));
        // The rank is printed only when it is positive.
        auto detail = (track->rank > 0 ? "rank " + juce::String (track->rank) + ", " : juce::String())
                    + "peak " + juce::String (track->giveWay.peakCutDb(), 1) + " dB";
        g.drawText (detail, 12, (int) top + 30, kLabelWidth - 20, 18, juce::Justification::centredLeft);
    }

    // Time grid every 5 s (every second for short renders).
    const double step = seconds > 12.0 ? 5.0 : 1.0;
    g.setFont (compat::makeFont (12.0f));
    // The tolerance keeps the final line at the exact length despite the summed steps: a 30 s
    // render gets lines at 0, 5, …, 30.
    for (double t = 0.0; t <= seconds + 1e-9; t += step)
    {
        auto x = plotLeft + (float) (t / seconds) * plotWidth;
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x30));
        g.drawVerticalLine ((int) x, (float) kTop, (float) (height - kBottom));
        g.setColour (kDim);
        g.drawText (juce::String (juce::roundToInt (t)) + " s", (int) x - 30, height - kBottom + 4, 60, 18, juce::Justification::centred);
    }
    return image;
}
} // namespace host
