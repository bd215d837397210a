/*
 * Shows the items of a choice as list rows and turns row selections into parameter values, at once
 * or when the owner applies them. Selections from the list arrive in selectedRowsChanged, which
 * either writes the value or stores the row, depending on the mode. The tick is independent of the
 * list's selection: it follows a marked value, whose row is worked out again when the items
 * change. Rows below the last item are painted by the list itself through the same row painter, so
 * the separators run on to the bottom.
 */
#include "ui/ZelvParameterTab.h"

#include "params/ZelvAbstractParameterManager.h"
#include "params/ZelvStringEnumParameter.h"
#include "ui/ZelvParameterTabListener.h"

namespace
{
constexpr juce::uint32 outlineColour = 0xffbebebe;

// A check mark drawn in a 2 by 1 box: a short stroke down to the right, a long one up.
juce::Path makeTick()
{
    juce::Path path;
    path.startNewSubPath (0.0f, 0.55f);
    path.lineTo (0.2f, 0.35f);
    path.lineTo (0.7f, 0.75f);
    path.lineTo (1.8f, 0.0f);
    path.lineTo (2.0f, 0.2f);
    path.lineTo (0.7f, 1.0f);
    path.closeSubPath();
    path.applyTransform (path.getTransformToScaleToFit (0.0f, 0.0f, 2.0f, 1.0f, true));
    return path;
}
}

ZelvParameterTab::ZelvParameterTab (ZelvParameterTabListener* tabListener)
    : list ({}, this),
      listener (tabListener),
      tick (makeTick())
{
    list.setOutlineThickness (1);
    list.setColour (juce::ListBox::outlineColourId, juce::Colour (outlineColour));
    list.setRowHeight (rowHeight);
    list.setMultipleSelectionEnabled (false);
    addAndMakeVisible (list);
}

ZelvParameterTab::~ZelvParameterTab()
{
    // The list is the first member declared and so the last destroyed; without this it could still
    // call a tab whose parameter link is already gone.
    list.setModel (nullptr);
}

void ZelvParameterTab::bindToParameter (ZelvContext& context, const juce::String& id)
{
    bindToParameter (ZelvWidgetServices::of (context, false), id);
}

void ZelvParameterTab::bindToParameter (const ZelvWidgetServices& services, const juce::String& id)
{
    if (id.isEmpty())
    {
        // Only the mode changes; a choice that is already shown stays.
        deferredMode = true;
        return;
    }

    setParameter (services.registry != nullptr ? services.registry->getStringEnumParameter (id) : nullptr);
}

void ZelvParameterTab::setParameter (ZelvEnumParameter* p)
{
    // The mode is borrowed for the length of this call and put back at the end. In immediate mode
    // the -1 sent by clearSelection would select the value 0; in deferred mode it only resets the
    // pending row.
    const bool wasDeferred = deferredMode;
    pendingRow = -1;
    parameter.attach (p);

    if (p != nullptr)
    {
        seenItemsVersion = p->getItemsVersion();
        setMarkedValue (p->getSelectedValue());
        deferredMode = true;  // clearing the selection below must not change the parameter
    }

    list.updateContent();
    clearSelection();

    if (p != nullptr)
        deferredMode = wasDeferred;
}

void ZelvParameterTab::setMarkedValue (int value)
{
    markedValue = value;
    // The value is kept beside the row because rows can move while values identify the items.
    // Without a choice, or with a value it lacks, there is no row to tick.
    markedRow = parameter ? parameter->indexOfValue (value) : -1;
}

int ZelvParameterTab::valueAtRow (int row) const
{
    auto* p = parameter.get();
    // Any row outside the items, including the -1 of an empty selection, reads as the value 0.
    return p != nullptr && juce::isPositiveAndBelow (row, p->getNumItems()) ? p->getItemValue (row) : 0;
}

void ZelvParameterTab::applyPendingRow()
{
    // The pending row is not cleared afterwards, so a second call applies the same row again.
    if (auto* p = parameter.get(); p != nullptr && pendingRow != -1)
        p->setSelectedValue (valueAtRow (pendingRow), false);
}

void ZelvParameterTab::clearSelection()
{
    // The list reports a deselection only if something was selected; the other branch makes the
    // same call by hand, so that the model hears -1 either way.
    if (list.getNumSelectedRows() > 0)
        list.deselectAllRows();  // tells the model
    else
        selectedRowsChanged (-1);
}

int ZelvParameterTab::getNumRows()
{
    auto* p = parameter.get();
    return p != nullptr ? p->getNumItems() : 0;
}

void ZelvParameterTab::selectedRowsChanged (int lastRowSelected)
{
    if (deferredMode)
    {
        pendingRow = lastRowSelected;
        return;
    }

    if (auto* p = parameter.get())
        p->setSelectedValue (valueAtRow (lastRowSelected), false);
}

void ZelvParameterTab::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    // Goes first, so that in deferred mode the pending row is already set when the listener
    // applies it.
    selectedRowsChanged (row);

    if (listener != nullptr)
        listener->parameterTabItemChosen (this);
}

void ZelvParameterTab::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (! parameter.isSource (source))
        return;

    if (parameter->getItemsVersion() != seenItemsVersion)
    {
        seenItemsVersion = parameter->getItemsVersion();
        list.updateContent();
        clearSelection();
        // The mark stays on its value: if an item is inserted above row 2, the tick moves to row
        // 3.
        markedRow = parameter->indexOfValue (markedValue);
    }

    repaint();
}

void ZelvParameterTab::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // Rows past the last item get only the separator, which also keeps the parameter from being
    // read when there is none.
    if (row < getNumRows())
    {
        if (selected)
        {
            const auto outline = findColour (juce::ListBox::outlineColourId);
            // An opaque outline colour gives a highlight of alpha 153, so the row background still
            // shows through.
            const int alpha = juce::jmin (255, juce::roundToInt (outline.getAlpha() * 0.6));
            g.setColour (outline.withAlpha ((juce::uint8) alpha));
            g.fillRect (0, 0, width, height);
        }

        const auto text = parameter->getItemText (row);
        // Leaves room for the tick: in a 40-pixel row this is 25, and the text starts at 27.
        const int textX = (int) (height * 0.5 + 5);

        if (row == markedRow)
            paintTick (g, height);

        g.setColour (findColour (juce::ListBox::textColourId, true));
        g.setFont (font);
        g.drawText (text, textX + 2, 0, width - textX - 2, height, juce::Justification::centredLeft, true);
    }

    g.setColour (juce::Colours::black);
    g.drawLine (2.0f, (float) height - 1.0f, (float) width - 2.0f, (float) height - 1.0f);
}

void ZelvParameterTab::paintTick (juce::Graphics& g, int height) const
{
    // In a 40-pixel row the square is 15 wide, from x 5 to 20 and y 12.5 to 27.5. The tick keeps
    // its two-to-one shape, so it fills the width and half the height.
    const float side = (float) height * 0.75f * 0.5f;
    const juce::Rectangle<float> square (5.0f, ((float) height - side) * 0.5f, side, side);

    g.setColour (juce::Colours::black);
    g.fillPath (tick, tick.getTransformToScaleToFit (square, true));
}

void ZelvParameterTab::RowList::paintOverChildren (juce::Graphics& g)
{
    // Over the list's own background (its viewport paints it), under the outline.
    drawEmptyRows (g);
    juce::ListBox::paintOverChildren (g);
}

void ZelvParameterTab::RowList::drawEmptyRows (juce::Graphics& g)
{
    auto* rows = getModel();
    auto* view = getViewport();

    if (rows == nullptr || view == nullptr)
        return;

    const int rowH = getRowHeight();
    const int width = view->getMaximumVisibleWidth();
    const int numRows = rows->getNumRows();

    // Starts where the row after the last item would lie, less the scroll offset. With 3 items,
    // 40-pixel rows and an unscrolled view from y 1 to 201, rows 3 and 4 are drawn at 121 and 161.
    // Items that fill the view put the start at or below its bottom, and nothing is drawn.
    for (int row = numRows, y = view->getY() + numRows * rowH - view->getViewPositionY(); y < view->getBottom();
         ++row, y += rowH)
    {
        // Restores clip and origin after each row; otherwise the offsets would add up and the
        // clips would shrink to nothing.
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (view->getX(), y, width, rowH);
        g.setOrigin (view->getX(), y);
        rows->paintListBoxItem (row, g, width, rowH, false);
    }
}

void ZelvParameterTab::resized()
{
    list.setBounds (getLocalBounds().reduced (8));
}
