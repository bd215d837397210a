/*
 * Drives one reverb model from five parameters, chosen at construction for the chanter or the
 * drones. Width, size and amount are pushed into the model when they change, whereas the switch is
 * polled once per block by startBlock, which moves the fade on and tells whether runBlock has
 * work. Choosing a room writes its values silently, so every path that does so must end in
 * updateModel, or the model keeps its former sound.
 */
#include "engine/effects/ZelvReverb.h"

#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"

#include <cmath>

namespace
{
using Room = ZelvGenericEffect::TypeValues<3>;  // amount, width, size

// There is no entry for 4, the custom type, which leaves the current values alone; the fourth
// chanter room is therefore numbered 5.
constexpr Room chanterRooms[] { { 1, { 0.27, 0.91, 0.17 } }, { 2, { 0.32, 1.05, 0.17 } }, { 3, { 0.43, 1.3, 0.72 } },
                                { 5, { 0.53, 1.6, 0.87 } } };
constexpr Room droneRooms[] { { 1, { 0.2, 0.81, 0.33 } }, { 2, { 0.5, 0.7, 0.42 } }, { 3, { 0.37, 2.04, 0.81 } } };

}

// chanter is declared ahead of the parameter pointers, so it is already set when their
// initialisers use it to pick an id. Moving it below them would make them read an uninitialised
// value.
ZelvReverb::ZelvReverb (ZelvAbstractParameterManager& registry, bool isChanter)
    : ZelvGenericEffect (registry),
      chanter (isChanter),
      QTY (ownDouble (chanter ? ZelvIds::REV_CHT_QTY : ZelvIds::REV_DRO_QTY)),
      WIDTH (ownDouble (chanter ? ZelvIds::REV_CHT_WIDTH : ZelvIds::REV_DRO_WIDTH)),
      SIZE (ownDouble (chanter ? ZelvIds::REV_CHT_SIZE : ZelvIds::REV_DRO_SIZE)),
      ON (ownBool (chanter ? ZelvIds::REV_CHT_ON : ZelvIds::REV_DRO_ON)),
      LIST (ownList (chanter ? ZelvIds::REV_CHT_LIST : ZelvIds::REV_DRO_LIST))
{
    if (chanter)
        fillList (LIST, { { 1, "_concert" }, { 2, "_in_the_forest" }, { 3, "_in_the_glen" }, { 5, "_in_space" },
                          { customType, "_custom" } },
                  customType);
    else
        fillList (LIST, { { 1, "_rvb_soft" }, { 2, "_rvb_tunnel" }, { 3, "_rvb_bumblebee" }, { customType, "_custom" } },
                  customType);

    updateModel();
}

ZelvReverb::~ZelvReverb() = default;

const char* ZelvReverb::tag() const { return chanter ? "REVERB_CHANTER" : "REVERB_DRONE"; }

void ZelvReverb::process (float* left, float* right, int numSamples)
{
    if (startBlock())
        runBlock (left, right, numSamples);
}

void ZelvReverb::processPair (ZelvReverb& first, float* firstLeft, float* firstRight, ZelvReverb& second,
                              float* secondLeft, float* secondRight, int numSamples)
{
    // Both are called before any test, not joined by a short-circuiting condition: each fade must
    // follow its switch once in this block, even if the other reverb is off.
    const bool firstRuns = first.startBlock();
    const bool secondRuns = second.startBlock();
    // The paired run bypasses the fades, so it is limited to blocks in which neither is still
    // moving.
    if (firstRuns && secondRuns && first.fade.isSteadyOn() && second.fade.isSteadyOn())
    {
        ExtReverb::processPair (first, firstLeft, firstRight, second, secondLeft, secondRight, numSamples);
        return;
    }

    if (firstRuns)
        first.runBlock (firstLeft, firstRight, numSamples);
    if (secondRuns)
        second.runBlock (secondLeft, secondRight, numSamples);
}

bool ZelvReverb::startBlock() { return fade.follow (ON->getBoolValue()); }

void ZelvReverb::runBlock (float* left, float* right, int numSamples)
{
    fade.process (left, right, numSamples, [this] (float* l, float* r, int n) { processReplace (l, r, l, r, n); });
}

void ZelvReverb::setSampleRate (double rate)
{
    ZelvGenericEffect::setSampleRate (rate);
    fade.prepare (rate);
}

void ZelvReverb::parameterChanged (ZelvParameter* parameter)
{
    if (parameter == LIST)
    {
        applyRoomPreset();
        updateModel();
    }
    else if (parameter == WIDTH)
        setWidth ((float) WIDTH->getDoubleValue());
    else if (parameter == SIZE)
        setRoomSize ((float) SIZE->getDoubleValue());
    else if (parameter == QTY)
    {
        // Dry and wet add up to 1: an amount of 0.27 gives 0.73 dry and 0.27 wet.
        setDry (1.0f - (float) QTY->getDoubleValue());
        setWet ((float) QTY->getDoubleValue());
    }

    markPresetModified();
}

void ZelvReverb::updateModel()
{
    setWidth ((float) WIDTH->getDoubleValue());
    setRoomSize ((float) SIZE->getDoubleValue());
    setDry (1.0f - (float) QTY->getDoubleValue());
    setWet ((float) QTY->getDoubleValue());
}

void ZelvReverb::applyRoomPreset()
{
    // The order matches the columns of the room tables. QTY is written by a room but is not among
    // the hidden parameters, so the amount stays adjustable with any room.
    const std::array<ZelvDoubleParameter*, 3> targets { QTY, WIDTH, SIZE };
    if (chanter)
        applyType (LIST->getSelectedValue(), { WIDTH, SIZE }, targets, chanterRooms, std::size (chanterRooms), true);
    else
        applyType (LIST->getSelectedValue(), { WIDTH, SIZE }, targets, droneRooms, std::size (droneRooms), true);
}

void ZelvReverb::readXml (const juce::XmlElement& element, int version)
{
    if (! isTag (element, tag()))
        return;

    readBool (element, "ACTIVE", ON);
    LIST->setSelectedValue (readType (element), true);
    applyRoomPreset();

    // Up to version 2 the attribute held the dry part.
    const double stored = element.getDoubleAttribute ("DRY", 0.85);
    // A stored 0.7 means an amount of 0.3 in version 2 and of 0.7 in version 3. Coming after
    // applyRoomPreset, the stored amount replaces the room's own, while size and width are read
    // for the custom type alone.
    const double amount = std::isfinite (stored) ? (version > 2 ? stored : 1.0 - stored) : QTY->getDefault();
    setSnapped (QTY, amount, true);

    if (LIST->getSelectedValue() == customType)
    {
        readReal (element, "ROOMSIZE", SIZE, 0.7);
        readReal (element, "WIDTH", WIDTH, 1.9);
    }

    updateModel();
}

void ZelvReverb::writeXml (juce::XmlElement& parent) const
{
    auto* element = parent.createNewChildElement (tag());
    element->setAttribute ("ACTIVE", ON->getBoolValue() ? 1 : 0);
    element->setAttribute ("ROOMSIZE", SIZE->getDoubleValue());
    // Despite its name the attribute receives the amount, the form readXml takes over unchanged
    // for versions above 2.
    element->setAttribute ("DRY", QTY->getDoubleValue());
    element->setAttribute ("WIDTH", WIDTH->getDoubleValue());
    element->setAttribute ("TYPE", LIST->getSelectedValue());
}
