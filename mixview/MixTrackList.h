#pragma once

#include "mixview/MixRow.h"
#include "mixview/ScrollPanel.h"
#include "views/RowHelpers.h"

#include <vector>

class MixView;

// The mix view's list of every copy: tick a track for the plot and the
// suggestions, pick the one to edit, change ranks (arrows, badge menu, drag),
// solo and off. It scrolls when more copies are open than it shows; a dragged
// row scrolls it near its edges. Every press acts on the copy drawn under it
// in the last paint, and only while that copy still holds its slot.
class MixTrackList : public ScrollPanel,
                     public juce::TooltipClient
{
public:
    // The pressable boxes of one drawn row.
    struct Hit
    {
        ql::CopyRef copy;
        juce::Rectangle<float> solo, off, badge, up, down;
        int rank = 4;
    };

    explicit MixTrackList (MixView& owner);
    ~MixTrackList() override;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // A row's name is cut short to fit: the row under the pointer shows it whole.
    juce::String getTooltip() override { return tooltipAt (getMouseXYRelative().toFloat()); }
    juce::String tooltipAt (juce::Point<float> p) const;

    // The owner's timer: the content height for the copies open now, and a
    // repaint of only the rows whose look changed since they were drawn.
    void refresh();
    // Scrolls the least that shows this copy's own row.
    void revealOwnCopy();

    // Where a drop at pointer y lands: inside the rows drawn, or just beyond
    // the first and last row when the list shows its ends.
    float dropY (float y) const;

    static constexpr float kRowHeight = 30.0f;
    static constexpr float kMargin = 8.0f;
    static constexpr float kTickColumn = 34.0f;    // the margin, the tick boxes and 2 px more
    static constexpr float kEdgeZone = 24.0f;      // a dragged row nearer the view's edge scrolls the list
    static constexpr float kMaxEdgeStep = 12.0f;   // the most one drag event scrolls

    // Rebuilt by every paint: every row at its place at that paint's offset
    // (rows out of view too, for the drop rule), and the boxes of the rows drawn.
    std::vector<qlui::RowGeom> rowGeoms;
    std::vector<Hit> hits;
    std::vector<juce::String> names;    // the drawn rows' texts, in the order of hits
    ql::CopyRef dragRow;
    bool dragging = false;
    float dragStartY = 0.0f, dragY = 0.0f;

    // Everything a drawn row shows; a row is drawn again only when this changes.
    struct Look
    {
        ql::CopyRef copy;
        int joinNumber = 0, rank = 4;
        juce::String name;
        bool playing = false, ticked = false, edited = false, dragged = false, solo = false, off = false,
             heardDry = false;
        juce::Rectangle<float> bounds;

        bool operator== (const Look& o) const;
        bool operator!= (const Look& o) const { return ! (*this == o); }
    };

private:
    // Every row's look at the present offset, in the list's order.
    std::vector<Look> looks() const;
    Hit hitFor (const Look& look) const;
    void paintRow (juce::Graphics&, const Look& look, const Hit& hit);
    void paintDropMarker (juce::Graphics&);
    bool pressBoxes (juce::Point<float> p);
    void pressRow (juce::Point<float> p);
    void endDrag();

    MixView& owner;
    std::vector<Look> drawn;    // the looks at the last paint
};
