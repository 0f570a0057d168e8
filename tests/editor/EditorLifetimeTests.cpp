/*
 * Plays four copies on their own audio threads with noise input while the message thread, over and
 * over, opens an editor on one of them, sometimes switches it to the mix view, runs the message
 * loop briefly, paints it and destroys it. Copies get ranks 1, 3, 5 and 7, so the editors have
 * others to count. A stop flag ends the audio loops, and the threads are joined before the fixture
 * destroys the copies they play.
 */
#include "editor/PluginEditor.h"
#include "tests/editor/CopiesFixture.h"
#include "tests/engine/EngineHarness.h"

#include <thread>

namespace
{
class EditorLifetime : public edtest::Copies
{
};

// Audio threads play their copies while the message thread opens, paints
// and closes windows, as a DAW does. Run under ThreadSanitizer
// (scripts/tsan.sh) this must report nothing.
TEST_F (EditorLifetime, WindowsOpenAndCloseWhileAudioRunsOnOtherThreads)
{
    for (int i = 0; i < 4; ++i)
        add ("Track " + juce::String (i + 1), 1 + i * 2);

    std::atomic<bool> stop { false };
    std::vector<std::thread> audio;
    for (auto& copy : copies)
    {
        // Each thread holds its copy by reference and gets its own noise seed, 1 to 4, from the
        // vector's size before emplace_back.
        audio.emplace_back ([&stop, &p = *copy, seed = (unsigned) audio.size() + 1]
        {
            testing_support::Player player (p, testing_support::noise (0.3f, seed), 48000.0, 256);
            while (! stop.load())
                player.playBlock();
        });
    }

    juce::Image image (juce::Image::ARGB, PriorityEditor::kWidth, PriorityEditor::kHeight, true);
    for (int round = 0; round < 200; ++round)
    {
        // Rounds cycle through the four copies in turn.
        auto& p = *copies[(size_t) round % copies.size()];
        auto editor = std::make_unique<PriorityEditor> (p);
        // Every third round also switches to the mix view before painting.
        if (round % 3 == 0)
        {
            editor->mixViewButton.setToggleState (true, juce::dontSendNotification);
            editor->mixViewClicked();
        }
        // Lets posted messages run for about one millisecond before the window is painted.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }

    // Audio stops and every thread is joined before the copies, which the threads reference, are
    // destroyed.
    stop.store (true);
    for (auto& t : audio)
        t.join();
}
} // namespace
