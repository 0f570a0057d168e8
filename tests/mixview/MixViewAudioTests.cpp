#include "MixViewFixture.h"

#include "tests/engine/EngineHarness.h"
#include "tests/engine/FilterResponse.h"

#include <thread>

using mixtest::MixViewTest;
using namespace testing_support;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 480;    // whole periods of 1 kHz and 5 kHz

double levelDb (const Player& p, double hz)
{
    return juce::Decibels::gainToDecibels (amplitudeAt (p.output.getReadPointer (0), kBlock, hz, kRate));
}

} // namespace

// Two copies at the same rank, so neither gives way: only copy B's EQ acts.
TEST_F (MixViewTest, EditingAnotherCopysBellChangesItsSoundAsTheDesignSays)
{
    auto& a = addCopy ("Lead");
    auto& b = addCopy ("Pad");
    Player pa (a, tone (300.0, 0.1f, kRate), kRate, kBlock);
    Player pb (b, sum (tone (1000.0, 0.1f, kRate), tone (5000.0, 0.1f, kRate)), kRate, kBlock);
    playTogether ({ &pa, &pb }, 0.5);
    const auto before1k = levelDb (pb, 1000.0), before5k = levelDb (pb, 5000.0);

    openView (a);
    (void) paint();
    click (rowPoint (1));
    ASSERT_EQ (view->editSlot, b.getSlotIndex());
    view->gainKnob.slider.setValue (-12.0, juce::sendNotificationSync);
    view->qKnob.slider.setValue (2.0, juce::sendNotificationSync);

    playTogether ({ &pa, &pb }, 0.1);
    EXPECT_NEAR (levelDb (pb, 1000.0), before1k, 0.05) << "nothing changes before copy B's sync";

    b.timerCallback();
    playTogether ({ &pa, &pb }, 0.5);

    const auto eq = b.currentParams().eq;
    EXPECT_FLOAT_EQ (eq[10], -12.0f);
    EXPECT_NEAR (levelDb (pb, 1000.0) - before1k, eqLevelDb (eq, 1000.0, kRate), 0.2);
    EXPECT_NEAR (levelDb (pb, 5000.0) - before5k, eqLevelDb (eq, 5000.0, kRate), 0.2);
    EXPECT_NEAR (eqLevelDb (eq, 1000.0, kRate), -12.0, 0.01);
}

// Run under ThreadSanitizer (scripts/tsan.sh with this filter) this must report nothing.
TEST_F (MixViewTest, ShownAndHiddenWhileTheCopiesPlayOnTheirOwnThreads)
{
    auto& a = addCopy ("Kick", 2);
    auto& b = addCopy ("Bass", 3);
    auto& c = addCopy ("Keys", 5);
    auto& v = openView (a);
    for (auto* p : { &a, &b, &c })
        v.ticked.set (p->getSlotIndex(), true);

    std::vector<std::unique_ptr<Player>> players;
    unsigned seed = 1;
    for (auto* p : { &a, &b, &c })
        players.push_back (std::make_unique<Player> (*p, noise (0.2f, seed++), kRate, 256));

    std::atomic<bool> stop { false };
    std::vector<std::thread> audio;
    for (auto& player : players)
        audio.emplace_back ([&stop, p = player.get()]
        {
            while (! stop.load())
            {
                p->playBlock();
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });

    for (int round = 0; round < 30; ++round)
    {
        v.setVisible (round % 2 == 0);
        (void) paint();
        click (rowPoint (round % 3));
        v.gainKnob.slider.setValue (-6.0 + round * 0.2, juce::sendNotificationSync);
        v.mouseWheelMove (uitest::mouseAt (v, { v.plotGeometry().x (2000.0), v.plotGeometry().top + 30.0f }), {});
        juce::MessageManager::getInstance()->runDispatchLoopUntil (15);
    }

    stop.store (true);
    for (auto& t : audio)
        t.join();

    for (auto* p : { &a, &b, &c })
        p->timerCallback();
    EXPECT_NEAR (c.currentParams().eq[10], -6.0f + 29.0f * 0.2f, 1.0e-4f) << "the last edit reached the last edited copy";
    EXPECT_EQ (v.rows().size(), 3u);
}
