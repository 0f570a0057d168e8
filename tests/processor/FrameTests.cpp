/*
 * Checks the processor's fixed answers to a host and which bus layouts it accepts. Each layout
 * case builds one input and one output bus and compares checkBusesLayoutSupported with the
 * expected flag: mono or stereo in with a matching or stereo out passes, while stereo into mono, a
 * disabled input and 5.1 on either side are refused.
 */
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

TEST (Frame, FixedAnswers)
{
    PriorityProcessor p;
    EXPECT_EQ (p.getName(), "VOTH6 Quillet");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
}

TEST (Frame, BusLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool supported;
    };

    // Mono into stereo is the only mixed pair accepted; each failure message names both sets.
    const Case cases[] {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::disabled(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::stereo(), Set::create5point1(), false },
    };

    PriorityProcessor p;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}
