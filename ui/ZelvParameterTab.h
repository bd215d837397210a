#pragma once

#include "params/ZelvEnumParameter.h"
#include "ui/ZelvBroadcasterLink.h"
#include "ui/ZelvWidgetServices.h"

class ZelvContext;
class ZelvParameterTabListener;

// A touch-friendly list over the items of one choice, 40 pixels per row, with a tick on the row
// of the value it marks. In immediate mode a selected row selects its value in the parameter; in
// deferred mode the row is only remembered (the pending row) until the owner applies it. A
// double-click handles the row as a selection, then tells the listener. The list is rebuilt when
// the parameter's items version moves.
//
// Message thread only. The parameter may be deleted before the tab, which then shows no rows.
class ZelvParameterTab : public juce::Component,
                         public juce::ListBoxModel,
                         public juce::ChangeListener
{
public:
    explicit ZelvParameterTab (ZelvParameterTabListener* listener);
    ~ZelvParameterTab() override;

    // An empty id sets deferred mode; any other id shows the string choice of that id from the
    // preset registry (none when there is no such choice).
    void bindToParameter (ZelvContext& context, const juce::String& parameterId);
    void bindToParameter (const ZelvWidgetServices& services, const juce::String& parameterId);

    // Shows the choice (or nothing), marks its selected value and clears the selection without
    // changing the parameter.
    void setParameter (ZelvEnumParameter* parameter);
    ZelvEnumParameter* getParameter() const { return parameter.get(); }

    void setMarkedValue (int value);
    int getMarkedRow() const { return markedRow; }
    int getMarkedValue() const { return markedValue; }

    // Selects the value of the pending row; a row outside the items selects the value 0.
    void applyPendingRow();
    int getPendingRow() const { return pendingRow; }
    bool isDeferred() const { return deferredMode; }
    void setDeferred (bool shouldDefer) { deferredMode = shouldDefer; }

    // Deselects every row, telling the model once with -1.
    void clearSelection();

    juce::ListBox& getListBox() { return list; }

    // juce::ListBoxModel
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void resized() override;

    static constexpr int rowHeight = 40;

private:
    int valueAtRow (int row) const;
    void paintTick (juce::Graphics& g, int height) const;

    // The list, which also shows the separators of the empty rows below its last item.
    class RowList : public juce::ListBox
    {
    public:
        using juce::ListBox::ListBox;
        void paintOverChildren (juce::Graphics& g) override;

    private:
        void drawEmptyRows (juce::Graphics& g);
    };

    RowList list;
    juce::Font font { 20.0f, juce::Font::plain };
    ZelvBroadcasterLink<ZelvEnumParameter, ZelvParameter> parameter { *this };
    ZelvParameterTabListener* listener = nullptr;
    int seenItemsVersion = 0;
    bool deferredMode = false;
    int pendingRow = -1;
    int markedRow = -1;
    int markedValue = -1;
    juce::Path tick;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvParameterTab)
};
