/*
 * Makes two MIDI assignments through the parameters of the mapping editor and shows the mapping
 * page with the second one selected. The helper finds an assignment by its parameter id, points
 * the editor at it and fills in the editor's fields one after the other. The page is built
 * afterwards, and pending change messages are delivered once it is shown in the instance.
 */
#include "ZelvGalleryGrid.h"
#include "ZelvGalleryInstance.h"
#include "ZelvGalleryParts.h"
#include "ZelvGallerySheets.h"

#include "engine/ZelvContext.h"
#include "midi/MIDIComponent.h"
#include "midi/MidiMapperCore.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"
#include "ui/panels/MidiChanterPanel.h"

namespace
{
// Gives the assignment of that parameter a controller or a note through the mapping editor;
// returns its row.
int assign (ZelvCommonParameterManager& global, const juce::String& id, int number, bool note, bool inverted,
             int switchType)
{
    auto* core = MidiMapperCore::instance();

    for (int i = 0; i < core->getNumMidiAssignments(); ++i)
    {
        if (core->getMidiAssignment (i)->id != id)
            continue;

        // Comes before the other fields, because they describe the assignment chosen here. The
        // choice counts from one and the rows from zero: row 0 is value 1.
        global.getStringEnumParameter (ZelvIds::MIDI_CONTROL_PARAMETER)->setSelectedValue (i + 1, false);
        // Value 1 is a controller and 2 a note; the number set next is read accordingly, so 7 can
        // be a controller and 40 a note.
        global.getStringEnumParameter (ZelvIds::MIDI_CONTROL_CC_NOTE)->setSelectedValue (note ? 2 : 1, false);
        global.getNoteParameter (ZelvIds::MIDI_CONTROL_VALUE)->setNote (number, false);
        global.getBoolParameter (ZelvIds::MIDI_CONTROL_INVERSED)->setBoolValue (inverted, false, true);
        global.getStringEnumParameter (ZelvIds::MIDI_CONTROL_SWITCH_TYPE)->setSelectedValue (switchType, false);
        return i;
    }

    // No assignment has this id; no parameter was touched.
    return -1;
}
}

std::unique_ptr<juce::Component> makeMidiMappingSheet (ZelvGalleryContext& sheet)
{
    constexpr int width = MidiChanterPanel::width, height = MidiChanterPanel::height;
    auto grid = std::make_unique<ZelvGalleryGrid> ("MIDI tab, parameter mapping page (plug-in): " + sheet.language,
                                                   width + 2 * ZelvGalleryGrid::margin);

    auto instance = std::make_unique<ZelvGalleryInstance>();
    auto& global = *instance->context().globalSettings;
    // The row is not needed here, as only the drone switch is selected later.
    assign (global, ZelvIds::VOLUME, 7, false, false, 1);
    // Done last, so the editor's parameters are left on the drone switch, the same row that is
    // selected in the table.
    const int droneRow = assign (global, ZelvIds::DRONE_ON, 40, true, true, 2);

    auto tab = std::make_unique<MidiChanterPanel> (instance->context());
    tab->getTabs().setCurrentTabIndex (MidiChanterPanel::mappingPage);

    // The drone switch's row is chosen: its switch type shows in the editing row.
    tab->getMappingPage().getParameterTab().getTable().selectRow (droneRow);

    instance->show (ZelvGalleryParts::onPageBackground (std::move (tab), 114));
    instance->deliverChangeMessages();

    grid->newRow ("VOLUME on controller 7; the drone switch on note 40, inverted, as a toggle, chosen");
    grid->add (std::move (instance), width, height);
    grid->finish();
    return grid;
}
