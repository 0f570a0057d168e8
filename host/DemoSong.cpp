// Writes the demo song's parts as Standard MIDI Files, one per stem, for a
// General MIDI synthesiser to play: 15 bars at 120 BPM (30 s), A minor,
// Am - F - C - G. Usage: quillet_demo_song FOLDER

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace
{
// Written into the header as the division, so every tick below is in these units: an eighth note
// is 240 ticks and a bar 1920.
constexpr int kTicksPerBeat = 480;
constexpr int kBar = 4 * kTicksPerBeat;
constexpr int kBars = 15;
constexpr int kDrums = 9;   // General MIDI's drum channel

// One MIDI message at an absolute tick; it becomes a delta time only when the part is written.
struct Event
{
    int tick;
    int order;   // note-offs before note-ons at the same tick
    std::vector<uint8_t> bytes;
};

// Gathers the events of one channel and writes them as a single-track file. The constructor puts a
// program change at tick 0 with order 0, so it sorts ahead of any note-on at tick 0; drum parts
// get none.
class Part
{
public:
    Part (int channel, int program) : channel (channel)
    {
        if (channel != kDrums)
            events.push_back ({ 0, 0, { uint8_t (0xC0 | channel), uint8_t (program) } });
    }

    // The note-off carries order 0 so that, when a note of the same key starts on the tick where
    // this one ends, the off is written first. For example, the pad's Am chord ends at tick 1920
    // where the F chord starts, and keys 57 and 60 sound again instead of being cut.
    void note (int tick, int length, int key, int velocity)
    {
        events.push_back ({ tick, 1, { uint8_t (0x90 | channel), uint8_t (key), uint8_t (velocity) } });
        events.push_back ({ tick + length, 0, { uint8_t (0x80 | channel), uint8_t (key), 0 } });
    }

    // One note per key, all with the same start, length and velocity.
    void chord (int tick, int length, const std::vector<int>& keys, int velocity)
    {
        for (auto key : keys)
            note (tick, length, key, velocity);
    }

    // Sorts a copy, so writing leaves the part unchanged and can be repeated; the stable sort
    // keeps a chord's notes in the order they were added.
    bool write (const std::string& path) const
    {
        auto sorted = events;
        std::stable_sort (sorted.begin(), sorted.end(), [] (auto& a, auto& b)
                          { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });

        // Each track opens with a tempo meta-event at delta 0.
        std::vector<uint8_t> track = { 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20 };   // 500000 us per beat
        int now = 0;
        for (auto& event : sorted)
        {
            // The sort makes this difference zero or more.
            writeDelta (track, event.tick - now);
            now = event.tick;
            track.insert (track.end(), event.bytes.begin(), event.bytes.end());
        }
        // End-of-track meta-event, which the Standard MIDI File format requires to close every
        // track chunk.
        track.insert (track.end(), { 0x00, 0xFF, 0x2F, 0x00 });

        // Header chunk: length 6, format 0, one track, then the division as a big-endian 16-bit
        // value.
        std::vector<uint8_t> file = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1,
                                      uint8_t (kTicksPerBeat >> 8), uint8_t (kTicksPerBeat & 0xFF),
                                      'M', 'T', 'r', 'k' };
        // The track chunk's length as a big-endian 32-bit value.
        for (int shift = 24; shift >= 0; shift -= 8)
            file.push_back (uint8_t ((track.size() >> shift) & 0xFF));
        file.insert (file.end(), track.begin(), track.end());

        std::ofstream out (path, std::ios::binary);
        out.write (reinterpret_cast<const char*> (file.data()), (std::streamsize) file.size());
        // False if the file could not be opened or written, since both leave the stream failed.
        return bool (out);
    }

private:
    // Variable-length quantity: 7 bits per byte, most significant first, high bit set on every
    // byte but the last. For example, 1920 splits into 15 and 0 and is written as 0x8F 0x00. The
    // do-while emits one 0 byte for a zero delta.
    static void writeDelta (std::vector<uint8_t>& out, int delta)
    {
        uint8_t bytes[4];
        int count = 0;
        do
        {
            bytes[count++] = uint8_t (delta & 0x7F);
            delta >>= 7;
        } while (delta > 0);
        while (count-- > 0)
            out.push_back (uint8_t (bytes[count] | (count > 0 ? 0x80 : 0)));
    }

    int channel;
    std::vector<Event> events;
};

// The root feeds the bass one octave down; the voicing feeds the pad and the keys.
struct Chord
{
    int root;
    std::vector<int> voicing;
};

const std::vector<Chord> kProgression = {
    { 45, { 57, 60, 64 } },   // Am
    { 41, { 57, 60, 65 } },   // F
    { 48, { 55, 60, 64 } },   // C
    { 43, { 55, 59, 62 } },   // G
};
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: quillet_demo_song FOLDER\n";
        return 2;
    }
    const std::string folder = argv[1];
    const int eighth = kTicksPerBeat / 2;

    Part kick (kDrums, 0), snare (kDrums, 0), overheads (kDrums, 0);
    Part bass (0, 33), keys (1, 4), pad (2, 89);

    for (int bar = 0; bar < kBars; ++bar)
    {
        const int start = bar * kBar;
        // The progression repeats every four bars, so the last bar, 14, plays the third chord.
        const auto& chord = kProgression[(size_t) bar % kProgression.size()];
        const bool intro = bar == 0, last = bar == kBars - 1;

        pad.chord (start, kBar, chord.voicing, intro ? 70 : 58);
        // On bars 1, 5, 9 and 13 and on the last bar, the downbeat hit uses key 49 at velocity 90;
        // on all others it uses key 42 at 70.
        overheads.note (start, eighth, bar % 4 == 1 || last ? 49 : 42, bar % 4 == 1 || last ? 90 : 70);
        // The intro bar holds only the pad and this one hit.
        if (intro)
            continue;

        // The last bar is a single held ending: one kick, and bass and keys sustained for the
        // whole bar.
        if (last)
        {
            kick.note (start, eighth, 36, 110);
            bass.note (start, kBar, chord.root - 12, 100);
            keys.chord (start, kBar, chord.voicing, 80);
            continue;
        }

        for (int beat = 0; beat < 4; ++beat)
        {
            const int at = start + beat * kTicksPerBeat;
            if (beat == 0 || beat == 2)
                kick.note (at, eighth, 36, 112);
            if (beat == 1 || beat == 3)
                snare.note (at, eighth, 38, 105);
            // The keys play on the off-beat eighths, louder after beats 2 and 4 (odd indices).
            keys.chord (at + eighth, eighth, chord.voicing, beat % 2 == 1 ? 78 : 64);
        }
        // 2 × 480 + 3 × 240 places this at start + 1680, 240 ticks before the next bar.
        kick.note (start + 2 * kTicksPerBeat + 3 * eighth, eighth, 36, 90);   // the push into beat 4

        for (int step = 0; step < 8; ++step)
        {
            const int at = start + step * eighth;
            if (step > 0)
                overheads.note (at, eighth, step == 7 && bar % 2 == 1 ? 46 : 42, step % 2 == 0 ? 72 : 52);
            // Each bass eighth is 40 ticks short, so its off comes before the next on. Step 6
            // jumps up an octave: for Am, the root 45 gives 33, and step 6 gives 45.
            bass.note (at, eighth - 40, chord.root - 12 + (step == 6 ? 12 : 0), step % 2 == 0 ? 100 : 80);
        }
    }

    bool ok = true;
    for (auto& [name, part] : { std::pair<const char*, Part*> { "kick", &kick }, { "snare", &snare },
                                { "oh", &overheads }, { "bass", &bass }, { "keys", &keys }, { "pad", &pad } })
        ok = part->write (folder + "/" + name + ".mid") && ok;
    if (! ok)
        std::cerr << "quillet_demo_song: cannot write into " << folder << "\n";
    return ok ? 0 : 1;
}
