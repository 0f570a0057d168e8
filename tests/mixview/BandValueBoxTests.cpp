#include "MixViewFixture.h"

#include "tests/support/TypeIntoValueBox.h"

namespace
{
class BandValueBoxes : public mixtest::EditingAnotherCopy
{
protected:
    qlui::FreeKnob& knobFor (int param)
    {
        return param == ql::freqIdx (view->band) ? view->freqKnob
             : param == ql::gainIdx (view->band) ? view->gainKnob
                                                 : view->qKnob;
    }
};

// The boxes read the texts the knobs show, as the window's boxes do, and
// send the value to the edited copy; a text that names no value sends nothing.
TEST_F (BandValueBoxes, ReadShownTextsIntoTheEditedCopyAndIgnoreWhatNamesNoValue)
{
    struct Case { int band, param; const char* typed; std::optional<float> sent; };
    const Case cases[] {
        { 3, 9, "2.50 kHz", 2500.0f },
        { 3, 9, "440 Hz", 440.0f },
        { 3, 9, "12k", 12000.0f },
        { 3, 9, "banana", {} },
        { 3, 10, "+4.5 dB", 4.5f },
        { 3, 10, "-6", -6.0f },
        { 3, 10, "dB", {} },
        { 3, 11, "Q 2.00", 2.0f },
        { 3, 11, "Q", {} },
        { 1, 4, "Fast", {} },          // no word is a frequency
        { 0, 2, "150 Hz", 150.0f },
        { 6, 18, "5.00 kHz", 5000.0f },
    };
    auto& slot = slotOf (b);
    for (const auto& c : cases)
    {
        view->selectBand (c.band);
        view->syncKnobs();
        for (auto& flag : slot.eqRequestFlags)
            flag.store (0);

        auto& knob = knobFor (c.param);
        const auto before = knob.slider.getValue();
        ASSERT_TRUE (testing_support::typeIntoValueBox (knob.slider, c.typed)) << c.typed;

        EXPECT_EQ (slot.eqRequestFlags[(size_t) c.param].load() != 0, c.sent.has_value()) << "typed '" << c.typed << "'";
        if (c.sent)
        {
            EXPECT_NEAR (slot.requestedEq[(size_t) c.param].load(), *c.sent, 1.0e-3f) << c.typed;
        }
        else
        {
            EXPECT_EQ (knob.slider.getValue(), before) << c.typed;
        }
    }
}
} // namespace
