#pragma once

#include "editor/LevelBarPainter.h"
#include "views/RowHelpers.h"

#include <array>
#include <vector>

// The rows of the network list, one per copy that holds a registry slot:
// rank badge, arrows, name, level, how much it gives way, solo and off. The
// rows scroll (wheel, scroll bar, or a dragged row held near an edge), and
// every hit box names the copy its row showed when it was painted, so a
// press acts on the drawn copy or not at all.
class NetworkRows : public juce::Component,
                    public juce::TooltipClient,
                    private juce::ScrollBar::Listener
{
public:
    static constexpr float kRowHeight = 24.0f;

    struct Arrow
    {
        int slot = -1;
        juce::Rectangle<float> up, down;
        int rank = 1;
        int64_t uid = 0;

        ql::CopyRef copy() const noexcept { return { slot, uid }; }
    };

    struct Hit
    {
        int slot = -1;
        juce::Rectangle<float> solo, off;
        int64_t uid = 0;

        ql::CopyRef copy() const noexcept { return { slot, uid }; }
    };

    struct Badge
    {
        int slot = -1;
        juce::Rectangle<float> box;
        int64_t uid = 0;

        ql::CopyRef copy() const noexcept { return { slot, uid }; }
    };

    explicit NetworkRows (PriorityProcessor& p);
    ~NetworkRows() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    juce::String getTooltip() override;

    // Takes the rows a step toward the registry, as a paint would, and asks
    // to repaint only the rows and cells whose shown values moved. The
    // editor's timer calls it; a paint without a step before it takes one.
    void update();

    // The giving-way column of a row: "off", "leads" (only for a copy that
    // gives way to nobody: rank 1 without chosen tracks) or the smoothed cut.
    static juce::String cutText (bool heardDry, int rank, int targetCount, float cutDb);

    // The drop line and the rank a dragged row would take, in this
    // component's coordinates; the panel draws it over its children, so that
    // it may reach past the first and last rows.
    void paintDropMarker (juce::Graphics& g) const;

    // Whom the copy in a drawn row gives way to, for the row under p.
    juce::String tooltipAt (juce::Point<float> p) const;

    // The width the scroll bar takes from the rows' right end: none while
    // every row fits.
    float barSpace (int rowCount) const noexcept;

    // How far the rows are scrolled, in pixels from the top row's top.
    double scrollOffset() const noexcept { return scrollY; }
    void scrollTo (double offset);

    PriorityProcessor& proc;
    std::vector<qlui::RowGeom> rows; // drawn by the last paint, in this component's coordinates
    std::vector<Arrow> arrows;
    std::vector<Hit> hits;
    std::vector<Badge> badges;
    ql::CopyRef dragCopy; // the pressed or dragged row's copy
    bool dragging = false;
    float dragY = 0.0f;
    float dragStartY = 0.0f;
    std::array<float, ql::kNumSlots> levelSmooth {};
    std::array<float, ql::kNumSlots> cutSmooth {};
    juce::ScrollBar scrollBar { true };

private:
    struct Row
    {
        int slot = -1;
        int64_t uid = 0;
        int rank = 1;
        int joinNumber = 0;
        int targetCount = 0;
        juce::String name;
        float levelDb = -100.0f;
        float cutDb = 0.0f;
        bool playing = false;
    };

    // What one drawn row shows. The level bar and the cut text change while
    // a copy plays; anything else changing draws the whole row again.
    struct Shown
    {
        Row row;
        float top = 0.0f;
        bool isThis = false, dragged = false, dry = false, solo = false, off = false;
        float barWidth = 0.0f;
        juce::String cutText;
        bool cutLit = false;
        bool valid = false;

        bool sameRow (const Shown& o) const;
        bool sameBar (const Shown& o) const { return barWidth == o.barWidth; }
        bool sameCut (const Shown& o) const { return cutText == o.cutText && cutLit == o.cutLit; }
    };

    // The whole list as shown: its rows in view and what lies around them.
    struct Picture
    {
        std::vector<Shown> rows;
        int count = -1;
        double scrollY = 0.0, maxScroll = 0.0;
        juce::Rectangle<int> bounds;
        bool valid = false;

        bool sameFrame (const Picture& o) const
        {
            return valid && o.valid && count == o.count && scrollY == o.scrollY && maxScroll == o.maxScroll && bounds == o.bounds;
        }
    };

    struct Zones
    {
        juce::Rectangle<float> badge, arrows, name, level, bar, cut, pills;
    };

    static bool rowOrder (const Row& a, const Row& b);
    static Zones zonesOf (juce::Rectangle<float> r);
    // What a tick repaints when only the level bar or the cut text moved:
    // their own pixels, not the whole cell.
    static juce::Rectangle<int> barCells (const Zones& z);
    static juce::Rectangle<int> cutCells (const Zones& z);
    // Where a level bar shown at one width differs from one at another: the
    // columns between their ends where the last paint's scale lets a part of
    // a bar be painted alone, else all of its cells.
    juce::Rectangle<int> barRepaint (const Zones& z, float shownWidth, float width) const;

    void collectRows (std::vector<Row>& out) const;
    void layOutScrolling (int rowCount);
    void revealOwnRow (const std::vector<Row>& list);
    void step();
    juce::Rectangle<float> rowArea (float top) const;
    void paintRow (juce::Graphics& g, const Shown& shown, juce::Rectangle<float> r);
    static void paintHighlight (juce::Graphics& g, juce::Rectangle<float> row, juce::Colour c);
    void notePainted (const juce::Graphics& g);
    void paintEdgeFades (juce::Graphics& g, juce::Rectangle<float> area) const;
    bool pressArrow (juce::Point<float> p);
    bool pressBadge (juce::Point<float> p);
    bool pressPill (juce::Point<float> p);
    void endDrag();
    // Repaints the whole list from the registry as it is now, after a press or a scroll.
    void redraw();
    void repaintDrag();
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;

    std::vector<Row> list;
    Picture next, onScreen;
    bool stepped = false;

    // Each slot's cut text and what it shows (see cutText), made again only
    // when that changes, and its glyphs as drawText lays them out, laid out
    // again only when the text, its place or its font changes.
    struct CutLabel
    {
        long long shown = 0;
        juce::String text;
        juce::GlyphArrangement glyphs;
        juce::String laidOut;
        juce::Rectangle<float> area;
        juce::Font font;
    };
    std::array<CutLabel, ql::kNumSlots> cutLabels;
    void drawCutText (juce::Graphics& g, const Shown& shown, juce::Rectangle<float> area);

    LevelBarPainter levelBars;
    bool barsAlike = false;

    double scrollY = 0.0;
    double maxScroll = 0.0;
    bool ownRowRevealed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NetworkRows)
};
