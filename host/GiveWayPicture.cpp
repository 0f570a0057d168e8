#include "GiveWayPicture.h"

#include "compat/JuceCompat.h"

#include <cmath>

namespace host
{
namespace
{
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

void drawLane (juce::Graphics& g, const TrackReport& track, juce::Rectangle<float> plot, double fullScaleDb, double seconds)
{
    auto& cuts = track.giveWay.cutDb;
    auto xOf = [&] (double t) { return plot.getX() + (float) (t / seconds) * plot.getWidth(); };

    g.setColour (kSilent);
    g.fillRect (plot);
    for (size_t i = 0; i < cuts.size(); ++i)
    {
        auto x0 = xOf ((double) i * track.giveWay.windowSeconds);
        auto x1 = xOf ((double) (i + 1) * track.giveWay.windowSeconds);
        if (std::isnan (cuts[i]))
            continue;
        g.setColour (kSounding);
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (x0, plot.getY(), juce::jmin (x1, plot.getRight()), plot.getBottom()));
        auto depth = (float) juce::jlimit (0.0, 1.0, cuts[i] / fullScaleDb) * plot.getHeight();
        g.setColour (kCut);
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (x0, plot.getY(), juce::jmin (x1, plot.getRight()), plot.getY() + depth));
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

    double fullScaleDb = 6.0;
    for (auto* track : order)
        fullScaleDb = juce::jmax (fullScaleDb, std::ceil (track->giveWay.peakCutDb() / 3.0) * 3.0);
    const auto seconds = juce::jmax (0.001, report.lengthSeconds);

    g.setColour (kText);
    g.setFont (compat::makeFont (15.0f));
    g.drawText ("Give-way over time (deepest band cut, full lane = " + juce::String (fullScaleDb, 0) + " dB; grey = track sounds)",
                12, 8, kWidth - 24, 20, juce::Justification::centredLeft);

    auto plotLeft = (float) kLabelWidth, plotWidth = (float) (kWidth - kLabelWidth - 16);
    for (size_t lane = 0; lane < order.size(); ++lane)
    {
        auto* track = order[lane];
        auto top = (float) (kTop + (int) lane * kLaneHeight);
        drawLane (g, *track, { plotLeft, top + 4.0f, plotWidth, (float) kLaneHeight - 8.0f }, fullScaleDb, seconds);

        g.setColour (kText);
        g.setFont (compat::makeFont (15.0f));
        g.drawText (track->name, 12, (int) top + 8, kLabelWidth - 20, 20, juce::Justification::centredLeft);
        g.setColour (kDim);
        g.setFont (compat::makeFont (12.0f));
        auto detail = (track->rank > 0 ? "rank " + juce::String (track->rank) + ", " : juce::String())
                    + "peak " + juce::String (track->giveWay.peakCutDb(), 1) + " dB";
        g.drawText (detail, 12, (int) top + 30, kLabelWidth - 20, 18, juce::Justification::centredLeft);
    }

    // Time grid every 5 s (every second for short renders).
    const double step = seconds > 12.0 ? 5.0 : 1.0;
    g.setFont (compat::makeFont (12.0f));
    for (double t = 0.0; t <= seconds + 1e-9; t += step)
    {
        auto x = plotLeft + (float) (t / seconds) * plotWidth;
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x30));
        g.drawVerticalLine ((int) x, (float) kTop, (float) (height - kBottom));
        g.setColour (kDim);
        g.drawText (juce::String (t, 0) + " s", (int) x - 30, height - kBottom + 4, 60, 18, juce::Justification::centred);
    }
    return image;
}
} // namespace host
