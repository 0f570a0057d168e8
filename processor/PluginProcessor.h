#pragma once

#include "BandGrid.h"
#include "processor/engine/EngineState.h"
#include "Parameters.h"
#include "Presets.h"
#include "Registry.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// The processor of one loaded copy: its parameters, saved state, programs,
// registry slot and the priority engine.
class PriorityProcessor : public juce::AudioProcessor,
                          private juce::Timer
{
public:
    static constexpr int kMaxTargets = 16;

    // Everything the engine, the sync and the views read of the parameters,
    // taken without locks.
    struct Params
    {
        int rank = 4;
        double depthDb = 4.0;
        double sensitivity = 0.5;
        double speed = 0.5;
        double focus = 0.4;
        double lowHz = 60.0;
        double highHz = 14000.0;
        double style = 0.0;
        std::array<int64_t, kMaxTargets> targets {};
        int targetCount = 0;
        std::array<float, ql::kEqSize> eq {};
    };

    PriorityProcessor();
    ~PriorityProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void updateTrackProperties (const TrackProperties& properties) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    Params currentParams() const noexcept;

    // The registry sync; also run at once by the constructor, a state restore
    // and the editor's menu of tracks to make room for.
    void timerCallback() override;

    juce::Array<int64_t> getTargets() const;
    std::array<float, ql::kEqSize> eqOf (int slot) const;
    void requestEq (int slot, int index, float value);
    void requestRank (int slot, int rank);
    juce::String nameOf (int slot) const;

    int getSlotIndex() const noexcept { return slotIndex; }
    int64_t getUid() const noexcept { return uid.load(); }
    ql::Network& getNetwork() noexcept { return *network; }
    const ql::Network& getNetwork() const noexcept { return *network; }
    const ql::EngineState& engineState() const noexcept { return engine; }

private:
    // Taken when a host thread destroys the copy and held until the last
    // member is gone: no timer of this copy (its sync, the parameter tree's
    // flush) may run on the message thread meanwhile.
    std::unique_ptr<juce::MessageManagerLock> teardownLock;

public:
    juce::AudioProcessorValueTreeState apvts;
    presets::Bank bank;

    std::array<std::atomic<float>, ql::kNumBands> meterBandDb {};
    std::array<std::atomic<float>, ql::kNumBands> meterMaskerDb {};
    std::array<std::atomic<float>, ql::kNumBands> meterCutDb {};
    std::atomic<float> meterDuckDb { 0.0f };
    std::atomic<int> meterMaskerCount { 0 };
    std::atomic<float> meterInDb { -100.0f };
    std::atomic<float> meterOutDb { -100.0f };
    std::atomic<float> meterGainMatchDb { 0.0f };
    // The clock time (ql::Clock) of the last block; 0 before the first. The
    // meters above hold their last values once the host stops calling.
    std::atomic<double> meterBlockMs { 0.0 };

    // Serialises what host threads and the message thread do to the state
    // tree (state get/set, programs and preset loads, the preset bar, the sync);
    // the audio thread never takes it.
    juce::CriticalSection stateLock;

private:
    static int64_t drawCopyId();
    // A host may set a parameter to a value that is not a number; everything
    // that reads parameters then sees the parameter's default.
    float rawValue (size_t parameterIndex) const noexcept
    {
        const auto value = raw[parameterIndex]->load();
        return value == value ? value : rawDefaults[parameterIndex];
    }
    void setCopyId (int64_t newId);
    void setParameterNow (const juce::String& id, float plainValue);

    // The engine's steps, in block order.
    void copyInput (const juce::AudioBuffer<float>& buffer, int numIns, int n) noexcept;
    void runEqStage (const std::array<float, ql::kEqSize>& eq, int n) noexcept;
    void runPiece (int start, int length, const Params& params, double nowMs) noexcept;
    // `powers` and `levels`: the band powers and the candidate 4 s average, and their levels.
    void publishLevels (const ql::BandPair& powers, const ql::BandPair& levels, double level, int rank,
                        double nowMs) noexcept;
    bool designDips (double style, double q, int piece, bool cutsMoved) noexcept;
    void runDipsAndDuck (int start, int length) noexcept;
    void applyDuck (float* left, float* right, int length, double duckDb) noexcept;
    void runOutputStage (int n) noexcept;
    bool mustSoundDry() const noexcept;
    float outputGain() const noexcept;
    void copyOutput (juce::AudioBuffer<float>& buffer, int numOuts, int n) noexcept;

    juce::SharedResourcePointer<ql::Network> network;
    int slotIndex = -1;
    std::atomic<int64_t> uid { 0 };
    std::atomic<int64_t> targetUids[2][kMaxTargets] {};
    std::atomic<int> targetCounts[2] {};
    std::atomic<int> targetHalf { 0 };
    juce::String targetsText;

    // Raw parameter values in the processor's parameter order, cached so the
    // audio thread never looks an id up.
    std::array<std::atomic<float>*, ql::kParamIds.size()> raw {};
    std::array<float, ql::kParamIds.size()> rawDefaults {};

    ql::EngineState engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PriorityProcessor)
};
